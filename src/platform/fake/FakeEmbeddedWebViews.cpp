/*
 * Simulates embedded web views for tests, with a history list, an index into it and two timers on
 * the virtual clock. Each load, history move or reload arms one timer for the location report and
 * one for the completion or error. The caller owns the views; the factory keeps plain pointers to
 * them, which each view removes when it is destroyed.
 */
#include "platform/fake/FakeEmbeddedWebViews.h"

#include <algorithm>

namespace fake {
namespace {

// Takes itself off the factory's list when destroyed, so latest() does not return a view that is
// gone. The weak pointer covers the list being destroyed before the view.
class TrackedView : public FakeEmbeddedWebView {
public:
    TrackedView(VirtualClock& clock, const std::set<std::string>& unreachable, platform::DesignRect viewport,
                int loadMs, std::weak_ptr<std::vector<FakeEmbeddedWebView*>> live)
        : FakeEmbeddedWebView(clock, unreachable, viewport, loadMs), m_live(std::move(live)) {}
    ~TrackedView() override {
        if (auto live = m_live.lock()) {
            live->erase(std::remove(live->begin(), live->end(), this), live->end());
        }
    }
    TrackedView(const TrackedView&) = delete;
    TrackedView& operator=(const TrackedView&) = delete;

private:
    std::weak_ptr<std::vector<FakeEmbeddedWebView*>> m_live;
};

} // namespace

FakeEmbeddedWebView::FakeEmbeddedWebView(VirtualClock& clock, const std::set<std::string>& unreachable,
                                         platform::DesignRect viewport, int loadMs)
    : m_clock(clock), m_unreachable(unreachable), m_viewport(viewport), m_loadMs(loadMs) {}

FakeEmbeddedWebView::~FakeEmbeddedWebView() {
    // Stops both timers, whose callbacks hold a plain pointer to this view.
    dispose();
}

void FakeEmbeddedWebView::load(const std::string& url) {
    if (!m_open) {
        return;
    }
    if (!m_history.empty()) {
        // A new load drops the entries ahead: with a, b, c and b current, loading d leaves a, b,
        // d. An empty history is skipped because the resize would add a blank entry.
        m_history.resize(m_current + 1);
    }
    m_history.push_back(url);
    m_current = m_history.size() - 1;
    startLoad();
}

void FakeEmbeddedWebView::goBack() {
    if (canGoBack()) {
        --m_current;
        startLoad();
    }
}

void FakeEmbeddedWebView::goForward() {
    if (canGoForward()) {
        ++m_current;
        startLoad();
    }
}

void FakeEmbeddedWebView::reload() {
    if (m_open && !m_history.empty()) {
        startLoad();
    }
}

void FakeEmbeddedWebView::stop() {
    if (!m_open) {
        return;
    }
    ++m_stops;
    // Only the completion is cancelled; a location report already queued still arrives.
    m_clock.stopTimer(m_loadTimer);
    m_loadTimer = 0;
}

void FakeEmbeddedWebView::dispose() {
    m_open = false;
    m_clock.stopTimer(m_locationTimer);
    m_locationTimer = 0;
    m_clock.stopTimer(m_loadTimer);
    m_loadTimer = 0;
    m_events = {};
}

void FakeEmbeddedWebView::startLoad() {
    m_clock.stopTimer(m_loadTimer);
    ++m_loadsStarted;
    const std::string target = url();
    // Like a real view, the location event comes from the event loop, not inside the call.
    m_clock.stopTimer(m_locationTimer);
    m_locationTimer = m_clock.startTimer(0, false, [this, target] {
        m_locationTimer = 0;
        if (m_open && m_events.locationChanging) {
            m_events.locationChanging(target);
        }
    });
    m_loadTimer = m_clock.startTimer(m_loadMs, false, [this, target] {
        // Cleared before the handlers run, so loading() is false inside them and a load they start
        // keeps its new timer id.
        m_loadTimer = 0;
        if (!m_open) {
            return;
        }
        // Looked up when the load finishes, so a page added to the set in the meantime still
        // fails.
        if (m_unreachable.count(target)) {
            if (m_events.error) {
                m_events.error("the host does not answer");
            }
        } else if (m_events.loadComplete) {
            m_events.loadComplete();
        }
    });
}

std::unique_ptr<platform::EmbeddedWebView>
FakeEmbeddedWebViews::create(const platform::DesignRect& viewport) {
    // The set is held by reference but loadMs is copied, so changing the delay affects only views
    // created afterwards.
    auto view = std::make_unique<TrackedView>(m_clock, unreachable, viewport, loadMs, m_live);
    m_live->push_back(view.get());
    ++m_created;
    return view;
}

} // namespace fake
