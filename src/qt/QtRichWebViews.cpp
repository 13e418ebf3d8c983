/*
 * Makes web views from an engine module loaded on demand, and hands out system browser views when
 * there is no window or no engine. create() goes through session(), which loads the module at most
 * once and keeps a single session for later views. Each engine view is wrapped so that it stands
 * in a shared list while it exists, and current() reads the newest from there. The wrappers hold
 * that list weakly, so one that outlives this object skips it.
 */
#include "qt/QtRichWebViews.h"

#include "qt/EngineModuleLoad.h"
#include "qt/HeapTrim.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPluginLoader>
#include <QScreen>

#include <algorithm>

namespace qtplatform {
namespace {

// Keeps the list of live engine views up to date for automation; otherwise only passes calls on.
class TrackedView : public platform::RichWebView {
public:
    TrackedView(std::unique_ptr<EngineWebView> view, std::weak_ptr<std::vector<EngineWebView*>> live)
        : m_view(std::move(view)), m_live(std::move(live)) {
        if (auto list = m_live.lock()) {
            list->push_back(m_view.get());
        }
    }
    ~TrackedView() override {
        if (auto list = m_live.lock()) {
            // This body runs before m_view is destroyed, so the raw pointer leaves the list while
            // its view still exists.
            list->erase(std::remove(list->begin(), list->end(), m_view.get()), list->end());
        }
        HeapTrim::soon();
    }
    TrackedView(const TrackedView&) = delete;
    TrackedView& operator=(const TrackedView&) = delete;

    std::string sdkVersion() const override { return m_view->sdkVersion(); }
    void setEvents(platform::RichWebEvents events) override { m_view->setEvents(std::move(events)); }
    void apply(const platform::RichWebSettings& settings) override { m_view->apply(settings); }
    void open(const std::string& url, int x, int y, int widthPx, int heightPx) override {
        m_view->open(url, x, y, widthPx, heightPx);
    }
    bool canGoBack() const override { return m_view->canGoBack(); }
    void goBack() override { m_view->goBack(); }
    void close() override { m_view->close(); }
    bool isOpen() const override { return m_view->isOpen(); }

private:
    std::unique_ptr<EngineWebView> m_view;
    std::weak_ptr<std::vector<EngineWebView*>> m_live;
};

} // namespace

QtRichWebViews::QtRichWebViews(platform::DebugLog& log, platform::SystemBrowser& browser,
                               std::string moduleFile)
    : m_log(log), m_fallback(browser), m_moduleFile(std::move(moduleFile)) {}

QtRichWebViews::~QtRichWebViews() {
    // The session's profile goes before the module; the module itself stays loaded until the process ends,
    // since code of views the app may still hold lives in it.
    m_session.reset();
}

bool QtRichWebViews::loadEngine() {
    // A failed attempt counts as well: m_engine stays null, and later calls return false without
    // another load or log line.
    if (m_loadTried) {
        return m_engine != nullptr;
    }
    m_loadTried = true;
    // The same rules as for the app modules: the engine module is as much the app's code.
    EngineModuleLoad module(m_moduleFile, QStringLiteral(ARTIST_RICH_WEB_ENGINE_IID), "a web engine module");
    m_engine = module.engine<RichWebEngine>("it is not a web engine module");
    if (!m_engine) {
        m_log.write("web", "web engine module " + module.path() + " not loaded (" + module.refusal() +
                               "); pages open in the system browser");
        return false;
    }
    m_loader = module.takeLoader();
    m_log.write("web", "web engine " + m_engine->version().toStdString() + " loaded");
    return true;
}

RichWebSession* QtRichWebViews::session() {
    // The window is checked first, so that a call made before setWindow() does not use up the one
    // load attempt.
    if (!m_window || !loadEngine()) {
        return nullptr;
    }
    // A session once made is kept, even if setWindow() names another window later.
    if (!m_session) {
        m_session = m_engine->createSession(*m_window);
    }
    return m_session.get();
}

std::unique_ptr<platform::RichWebView> QtRichWebViews::create() {
    RichWebSession* engine = session();
    // A missing session and an engine that gives no view both end in the fallback, whose views are
    // not listed for current().
    std::unique_ptr<EngineWebView> view = engine ? engine->createView() : nullptr;
    if (!view) {
        return m_fallback.create();
    }
    return std::make_unique<TrackedView>(std::move(view), m_live);
}

int QtRichWebViews::screenWidthPx() const {
    if (!m_window) {
        return m_fallback.screenWidthPx();
    }
    // Widget sizes are in device-independent pixels: a window 1280 wide at a ratio of 1.5 gives
    // 1920.
    return qRound(m_window->width() * m_window->devicePixelRatioF());
}

int QtRichWebViews::screenHeightPx() const {
    if (!m_window) {
        return m_fallback.screenHeightPx();
    }
    return qRound(m_window->height() * m_window->devicePixelRatioF());
}

EngineWebView* QtRichWebViews::current() const {
    return m_live->empty() ? nullptr : m_live->back();
}

} // namespace qtplatform
