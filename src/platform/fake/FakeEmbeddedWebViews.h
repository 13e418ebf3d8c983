#pragma once

#include "platform/EmbeddedWebView.h"
#include "platform/fake/VirtualClock.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fake {

// An embedded web view on the virtual clock. Every load (of a URL, a history move, a reload) first reports
// the location about to change, then, `loadMs` later, completes, or fails when the URL is one of the
// factory's unreachable pages. stop() cancels the load under way; a disposed view reports nothing more.
class FakeEmbeddedWebView : public platform::EmbeddedWebView {
public:
    FakeEmbeddedWebView(VirtualClock& clock, const std::set<std::string>& unreachable,
                        platform::DesignRect viewport, int loadMs);
    ~FakeEmbeddedWebView() override;

    void setEvents(platform::EmbeddedWebEvents events) override { m_events = std::move(events); }
    void load(const std::string& url) override;
    bool canGoBack() const override { return m_open && m_current > 0; }
    bool canGoForward() const override { return m_open && m_current + 1 < m_history.size(); }
    void goBack() override;
    void goForward() override;
    void reload() override;
    void stop() override;
    void dispose() override;
    bool isOpen() const override { return m_open; }

    // The page follows a link inside it: a new history entry, as load() makes.
    void follow(const std::string& url) { load(url); }
    // The page shown (or loading), empty before the first load.
    std::string url() const { return m_history.empty() ? std::string() : m_history[m_current]; }
    bool loading() const { return m_loadTimer != 0; }
    const std::vector<std::string>& history() const { return m_history; }
    const platform::DesignRect& viewport() const { return m_viewport; }
    int loadsStarted() const { return m_loadsStarted; }
    int stops() const { return m_stops; }

private:
    void startLoad();

    VirtualClock& m_clock;
    const std::set<std::string>& m_unreachable;
    platform::DesignRect m_viewport;
    int m_loadMs;
    platform::EmbeddedWebEvents m_events;
    std::vector<std::string> m_history;
    std::size_t m_current = 0;
    platform::TimerId m_loadTimer = 0;
    platform::TimerId m_locationTimer = 0;
    bool m_open = true;
    int m_loadsStarted = 0;
    int m_stops = 0;
};

class FakeEmbeddedWebViews : public platform::EmbeddedWebViews {
public:
    explicit FakeEmbeddedWebViews(VirtualClock& clock) : m_clock(clock) {}
    std::unique_ptr<platform::EmbeddedWebView> create(const platform::DesignRect& viewport) override;

    // The newest view that still exists (disposed or not), or nullptr.
    FakeEmbeddedWebView* latest() const { return m_live->empty() ? nullptr : m_live->back(); }
    int created() const { return m_created; }
    // Loads of these URLs fail.
    std::set<std::string> unreachable;
    int loadMs = 40;

private:
    VirtualClock& m_clock;
    std::shared_ptr<std::vector<FakeEmbeddedWebView*>> m_live =
        std::make_shared<std::vector<FakeEmbeddedWebView*>>();
    int m_created = 0;
};

} // namespace fake
