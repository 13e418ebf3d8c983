#pragma once

#include "qt/RichWebEngine.h"

#include <QPointer>
#include <QWebEngineView>

#include <functional>
#include <memory>

class QWebEngineProfile;

namespace qtplatform {

// A web view laid over part of the app window, at a viewport in design units that the mapper places in the
// window, again on every resize of the window. Events are posted to the event loop (never sent inside a
// call) and none comes after dispose().
//
// Events: the engine's load start is the location about to change (the URL it goes to); a load that ends well
// is the load complete, one that fails (no host, refused, aborted by nothing the app asked) is the error. A
// load the app stops is neither.
class WebEngineEmbeddedView : public EngineEmbeddedView {
public:
    WebEngineEmbeddedView(QWebEngineProfile& profile, QWidget& window, platform::DesignRect viewport,
                          ViewportMapper mapper);
    ~WebEngineEmbeddedView() override;
    WebEngineEmbeddedView(const WebEngineEmbeddedView&) = delete;
    WebEngineEmbeddedView& operator=(const WebEngineEmbeddedView&) = delete;

    void setEvents(platform::EmbeddedWebEvents events) override { m_events = std::move(events); }
    void load(const std::string& url) override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    void goBack() override;
    void goForward() override;
    void reload() override;
    void stop() override;
    void dispose() override;
    bool isOpen() const override { return m_view != nullptr; }

    QString url() const override;
    bool loading() const override { return m_loading; }
    platform::DesignRect viewport() const override { return m_viewport; }
    void clickLink(const QString& text, std::function<void(const QString& error)> done) override;

    // Follows the window's size; never uses the event up.
    bool windowEvent(QEvent* event);

private:
    void post(std::function<void(const platform::EmbeddedWebEvents&)> deliver);
    void fit();
    void clickAt(QPointF point);

    QPointer<QWidget> m_window;
    platform::DesignRect m_viewport;
    ViewportMapper m_mapper;
    QPointer<QWebEngineView> m_view;
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QObject> m_filter;
    platform::EmbeddedWebEvents m_events;
    QString m_requested;
    bool m_loading = false;
    bool m_stopped = false;
};

} // namespace qtplatform
