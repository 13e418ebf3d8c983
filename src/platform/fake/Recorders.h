/*
 * Stands in for the browser, analytics, log, lifecycle and sound switch: the overrides store their
 * arguments or bump a counter, and const accessors read that back. Lists grow in call order and
 * are never cleared, so a test that wants a fresh count needs a fresh recorder. Adding an entry
 * may invalidate references to earlier elements.
 */
#pragma once

// Fakes that record what the logic asked of the platform.

#include "platform/AnalyticsTracker.h"
#include "platform/AppLifecycle.h"
#include "platform/DebugLog.h"
#include "platform/SoundControl.h"
#include "platform/SystemBrowser.h"

#include <string>
#include <string_view>
#include <vector>

namespace fake {

class RecordingBrowser : public platform::SystemBrowser {
public:
    struct Opened {
        std::string url;
        bool newWindow = false;
    };
    void open(const std::string& url, bool newWindow) override { m_opened.push_back({url, newWindow}); }
    const std::vector<Opened>& opened() const { return m_opened; }
    std::vector<std::string> urls() const;

private:
    std::vector<Opened> m_opened;
};

// An empty property id means not started, so starting again with an empty one turns tracking off.
class RecordingAnalytics : public platform::AnalyticsTracker {
public:
    void start(const std::string& propertyId) override;
    void trackPageView(const std::string& pageName) override;
    const std::vector<std::string>& pageViews() const { return m_pageViews; }
    const std::string& propertyId() const { return m_propertyId; }
    bool started() const { return !m_propertyId.empty(); }

private:
    std::string m_propertyId;
    std::vector<std::string> m_pageViews;
};

// Owns copies of the text, because the views passed to write() may not outlive the call.
class RecordingLog : public platform::DebugLog {
public:
    struct Line {
        std::string category;
        std::string text;
    };
    void write(std::string_view category, std::string_view line) override;
    const std::vector<Line>& lines() const { return m_lines; }
    bool contains(std::string_view part) const;
    std::size_t count(std::string_view part) const;
    std::string all() const;

private:
    std::vector<Line> m_lines;
};

class RecordingLifecycle : public platform::AppLifecycle {
public:
    // Counts the request and returns, so the test process carries on.
    void quit() override { ++m_quits; }
    int quitCount() const { return m_quits; }

private:
    int m_quits = 0;
};

class FakeSoundFactory;

// Counts the app-wide sound stops, and stops every sound of the fake factory it is tied to.
class RecordingSoundControl : public platform::SoundControl {
public:
    void tieTo(FakeSoundFactory& sounds) { m_sounds = &sounds; }
    void stopAllSound() override;
    int stopCount() const { return m_stops; }

private:
    int m_stops = 0;
    // Not owned; once tied, the factory must still exist whenever stopAllSound() runs.
    FakeSoundFactory* m_sounds = nullptr;
};

} // namespace fake
