#pragma once

#include "platform/DebugLog.h"
#include "platform/RichWebView.h"
#include "qt/ExternalRichWebViews.h"
#include "qt/RichWebEngine.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class QPluginLoader;

namespace qtplatform {

// The full-screen rich web view over the app window, from the web engine module beside the executable. The
// module is loaded when the first view is made, so a launch that never shows a page never loads the engine,
// and under the app modules' rules (PluginFileCheck): a link out of its folder, or a plugin of another
// interface, is refused before any of its code runs.
// Without the module (not installed, or its libraries missing) or before the window is known, views fall back
// to the system browser (ExternalRichWebViews), and the reason is logged once.
class QtRichWebViews : public platform::RichWebViews {
public:
    // `moduleFile` is a path, or a file name in the executable's folder.
    QtRichWebViews(platform::DebugLog& log, platform::SystemBrowser& browser, std::string moduleFile);
    ~QtRichWebViews() override;
    QtRichWebViews(const QtRichWebViews&) = delete;
    QtRichWebViews& operator=(const QtRichWebViews&) = delete;

    // The window the views cover; it must outlive this object, or be unset before it goes.
    void setWindow(QWidget* window) { m_window = window; }

    std::unique_ptr<platform::RichWebView> create() override;
    // The window's size in device pixels (the screen's while there is no window): a view of that size covers
    // it.
    int screenWidthPx() const override;
    int screenHeightPx() const override;

    // The newest view still in existence that came from the engine; nullptr when none.
    EngineWebView* current() const;

    // The one engine session of the run (its profile serves the embedded views too), made on first use; the
    // engine module is loaded then. nullptr without a window or without the module.
    RichWebSession* session();
    platform::DebugLog& log() { return m_log; }

private:
    bool loadEngine();

    platform::DebugLog& m_log;
    ExternalRichWebViews m_fallback;
    std::string m_moduleFile;
    QPointer<QWidget> m_window;
    std::unique_ptr<QPluginLoader> m_loader;
    RichWebEngine* m_engine = nullptr;
    bool m_loadTried = false;
    std::unique_ptr<RichWebSession> m_session;
    std::shared_ptr<std::vector<EngineWebView*>> m_live = std::make_shared<std::vector<EngineWebView*>>();
};

} // namespace qtplatform
