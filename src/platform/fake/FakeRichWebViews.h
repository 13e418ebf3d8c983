#pragma once

#include "platform/RichWebView.h"

#include <memory>
#include <string>
#include <vector>

namespace fake {

// A web view that keeps a page history of the URLs opened or followed, and lets the test fire its events.
class FakeRichWebView : public platform::RichWebView {
public:
    std::string sdkVersion() const override { return "34"; }
    void setEvents(platform::RichWebEvents events) override { m_events = std::move(events); }
    void apply(const platform::RichWebSettings& settings) override {
        m_settings = settings;
        m_applied = true;
    }
    void open(const std::string& url, int x, int y, int widthPx, int heightPx) override;
    bool canGoBack() const override { return m_history.size() > 1; }
    void goBack() override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }

    // The page follows a link: a new history entry.
    void follow(const std::string& url);
    void pressBackKey();
    const platform::RichWebEvents& events() const { return m_events; }
    const platform::RichWebSettings& settings() const { return m_settings; }
    bool settingsApplied() const { return m_applied; }
    const std::vector<std::string>& history() const { return m_history; }
    int x = 0, y = 0, widthPx = 0, heightPx = 0;

private:
    platform::RichWebEvents m_events;
    platform::RichWebSettings m_settings;
    bool m_applied = false;
    bool m_open = false;
    std::vector<std::string> m_history;
};

class FakeRichWebViews : public platform::RichWebViews {
public:
    std::unique_ptr<platform::RichWebView> create() override;
    int screenWidthPx() const override { return screenWidth; }
    int screenHeightPx() const override { return screenHeight; }

    // The views created so far that still exist (a view the app destroyed is gone from here).
    FakeRichWebView* latest() const;
    int created() const { return m_created; }
    int screenWidth = 1080;
    int screenHeight = 2340;

private:
    std::shared_ptr<std::vector<FakeRichWebView*>> m_live = std::make_shared<std::vector<FakeRichWebView*>>();
    int m_created = 0;
};

} // namespace fake
