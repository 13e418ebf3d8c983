/*
 * Makes embedded web views: an engine view when a viewport mapper and an engine session are at
 * hand, otherwise a plain one that passes addresses to the system browser. Engine views are
 * wrapped so that they stand on a shared list while they are open, and current() takes the newest
 * from its end. The wrapper forwards the calls and adds the list upkeep and the heap trim. Views
 * hold the list weakly, so one may outlive its factory.
 */
#include "qt/QtEmbeddedWebViews.h"

#include "qt/HeapTrim.h"

#include <algorithm>

namespace qtplatform {
namespace {

class TrackedView : public platform::EmbeddedWebView {
public:
    TrackedView(std::unique_ptr<EngineEmbeddedView> view,
                std::weak_ptr<std::vector<EngineEmbeddedView*>> live)
        : m_view(std::move(view)), m_live(std::move(live)) {
        if (auto list = m_live.lock()) {
            list->push_back(m_view.get());
        }
    }
    ~TrackedView() override {
        // The list holds raw pointers, so the view must leave it before m_view is freed.
        forget();
        HeapTrim::soon();
    }
    TrackedView(const TrackedView&) = delete;
    TrackedView& operator=(const TrackedView&) = delete;

    void setEvents(platform::EmbeddedWebEvents events) override { m_view->setEvents(std::move(events)); }
    void load(const std::string& url) override { m_view->load(url); }
    bool canGoBack() const override { return m_view->canGoBack(); }
    bool canGoForward() const override { return m_view->canGoForward(); }
    void goBack() override { m_view->goBack(); }
    void goForward() override { m_view->goForward(); }
    void reload() override { m_view->reload(); }
    void stop() override { m_view->stop(); }
    void dispose() override {
        m_view->dispose();
        // The engine view object itself stays, so isOpen() can still be asked after this.
        forget();
        HeapTrim::soon();
    }
    bool isOpen() const override { return m_view->isOpen(); }

private:
    // May run twice, from dispose() and again from the destructor: removing a pointer that is not
    // there changes nothing. With the factory gone there is no list left to update.
    void forget() {
        if (auto list = m_live.lock()) {
            list->erase(std::remove(list->begin(), list->end(), m_view.get()), list->end());
        }
    }

    std::unique_ptr<EngineEmbeddedView> m_view;
    std::weak_ptr<std::vector<EngineEmbeddedView*>> m_live;
};

// Without the engine: each page the view is asked to load opens in the system browser.
class BrowserView : public platform::EmbeddedWebView {
public:
    explicit BrowserView(platform::SystemBrowser& browser) : m_browser(browser) {}
    void setEvents(platform::EmbeddedWebEvents) override {}
    void load(const std::string& url) override {
        // After dispose() a load no longer opens anything.
        if (m_open) {
            m_browser.open(url, true);
        }
    }
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    void goBack() override {}
    void goForward() override {}
    void reload() override {}
    void stop() override {}
    void dispose() override { m_open = false; }
    bool isOpen() const override { return m_open; }

private:
    platform::SystemBrowser& m_browser;
    bool m_open = true;
};

} // namespace

std::unique_ptr<platform::EmbeddedWebView> QtEmbeddedWebViews::create(const platform::DesignRect& viewport) {
    // Without a mapper the session is not even asked for.
    RichWebSession* session = m_mapper ? m_engine.session() : nullptr;
    std::unique_ptr<EngineEmbeddedView> view =
        session ? session->createEmbeddedView(viewport, m_mapper) : nullptr;
    // Null covers three cases: no mapper, no session, or a session that gave no view.
    if (!view) {
        m_engine.log().write("web", "no embedded web view here; the page opens in the system browser");
        return std::make_unique<BrowserView>(m_browser);
    }
    return std::make_unique<TrackedView>(std::move(view), m_live);
}

EngineEmbeddedView* QtEmbeddedWebViews::current() const {
    // Views are added at the back, so when the newest closes, the one opened before it becomes
    // current again.
    return m_live->empty() ? nullptr : m_live->back();
}

} // namespace qtplatform
