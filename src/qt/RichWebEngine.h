#pragma once

#include "platform/EmbeddedWebView.h"
#include "platform/RichWebView.h"

#include <QString>
#include <QtPlugin>

#include <functional>
#include <memory>

class QRect;
class QWidget;

namespace qtplatform {

// A rich web view made by the web engine module. Beyond the platform's view it names its page and takes a
// press of the back key, so automation can drive it as a fan would.
class EngineWebView : public platform::RichWebView {
public:
    // The page shown now; empty before open() and after close().
    virtual QString url() const = 0;
    // As the fan pressing the back key (Escape) on the view: the backKey event follows from the event loop.
    virtual void pressBackKey() = 0;
};

// An embedded view made by the web engine module: beyond the platform's view it tells automation what it
// shows.
class EngineEmbeddedView : public platform::EmbeddedWebView {
public:
    // The page shown now, or the one asked for until the first one is committed; empty once disposed.
    virtual QString url() const = 0;
    virtual bool loading() const = 0;
    virtual platform::DesignRect viewport() const = 0;
    // As the fan clicking the first link whose text is `text`: the link is brought into view and the mouse
    // pressed and released at its middle, so the page sees a real click. `done` comes from the event loop,
    // with an empty text once the click was given, or why it could not be.
    virtual void clickLink(const QString& text, std::function<void(const QString& error)> done) = 0;
};

// Where a viewport in design units lies in the window now, in the window's own (device-independent) pixels.
using ViewportMapper = std::function<QRect(const platform::DesignRect&)>;

// The views of one run, over one window. Owns the browsing profile (cookies, storage, all in memory for the
// run), so it must outlive every view it made and go before the QApplication does.
class RichWebSession {
public:
    virtual ~RichWebSession() = default;
    virtual std::unique_ptr<EngineWebView> createView() = 0;
    // A view over `viewport`, placed by `mapper` now and again whenever the window changes size. It shares
    // the session's profile with the rich views.
    virtual std::unique_ptr<EngineEmbeddedView> createEmbeddedView(const platform::DesignRect& viewport,
                                                                   ViewportMapper mapper) = 0;
};

// The root object of the web engine module. The main library knows only this interface, so the engine (and
// everything it links) is loaded when the first page is opened, not at launch.
class RichWebEngine {
public:
    virtual ~RichWebEngine() = default;
    // The engine's version, e.g. "6.4.2 (Chromium 102.0.5005.177)".
    virtual QString version() const = 0;
    // Views over `window`, which must outlive the session.
    virtual std::unique_ptr<RichWebSession> createSession(QWidget& window) = 0;
};

} // namespace qtplatform

#define ARTIST_RICH_WEB_ENGINE_IID "app.artist.RichWebEngine/3"
Q_DECLARE_INTERFACE(qtplatform::RichWebEngine, ARTIST_RICH_WEB_ENGINE_IID)
