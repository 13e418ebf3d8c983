#pragma once

#include "qt/RichWebEngine.h"

#include <QPointer>
#include <QWebEngineView>

#include <functional>
#include <memory>

namespace qtplatform {

class WebEngineSession;

// A rich web view laid over the whole app window. Every event is posted to the event loop (never sent from
// inside a call), and none comes once the view is closed or destroyed.
//
// Input: Escape, Alt+Left or the platform's back key, on the view or the window, is the back key (history
// first, then close, as the page's owner decides); the close of a slim bar over the top of the page closes
// the view at once; a mouse press or the first touch is a touch, in device pixels of the view. The view
// follows the window's size while it covers the window.
// Page script messages are the page's console messages: the alert page is an ordinary page of the member
// network and talks to no channel object of ours, so its console is the one voice it has.
class WebEngineView : public EngineWebView {
public:
    WebEngineView(WebEngineSession& session, QWidget& window);
    ~WebEngineView() override;
    WebEngineView(const WebEngineView&) = delete;
    WebEngineView& operator=(const WebEngineView&) = delete;

    std::string sdkVersion() const override;
    void setEvents(platform::RichWebEvents events) override { m_events = std::move(events); }
    void apply(const platform::RichWebSettings& settings) override;
    void open(const std::string& url, int x, int y, int widthPx, int heightPx) override;
    bool canGoBack() const override;
    void goBack() override;
    void close() override;
    bool isOpen() const override { return m_open; }
    QString url() const override;
    void pressBackKey() override;

    // Input on the view or the window; true when the event is used up here.
    bool filter(QObject* watched, QEvent* event);

private:
    void post(std::function<void(const platform::RichWebEvents&)> deliver);
    void watch(QObject* object);
    void fitWindow();
    void makeBar();

    WebEngineSession& m_session;
    QPointer<QWidget> m_window;
    QPointer<QWebEngineView> m_view;
    QPointer<QWidget> m_bar;
    // Context of posted events: destroying it drops the ones not yet delivered.
    std::unique_ptr<QObject> m_context;
    std::unique_ptr<QObject> m_filter;
    std::shared_ptr<bool> m_alive;
    platform::RichWebEvents m_events;
    bool m_open = false;
    bool m_coversWindow = false;
    QRect m_asked;
    QString m_requested;
};

} // namespace qtplatform
