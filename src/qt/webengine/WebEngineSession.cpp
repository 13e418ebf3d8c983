#include "qt/webengine/WebEngineSession.h"

#include "qt/webengine/WebEngineEmbeddedView.h"
#include "qt/webengine/WebEngineView.h"

#include <QCoreApplication>
#include <QWebEngineCookieStore>
#include <QWebEngineSettings>

namespace qtplatform {

WebEngineSession::WebEngineSession(QWidget& window, std::string version)
    : m_window(&window), m_version(std::move(version)) {
    // A profile without a storage name is off the record.
    m_profile = std::make_unique<QWebEngineProfile>();
    apply(m_settings);
}

WebEngineSession::~WebEngineSession() {
    // Views closed late leave their pages to a deferred delete; a page must be gone before its profile.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::unique_ptr<EngineWebView> WebEngineSession::createView() {
    if (!m_window) {
        return nullptr;
    }
    return std::make_unique<WebEngineView>(*this, *m_window);
}

std::unique_ptr<EngineEmbeddedView> WebEngineSession::createEmbeddedView(const platform::DesignRect& viewport,
                                                                         ViewportMapper mapper) {
    if (!m_window) {
        return nullptr;
    }
    return std::make_unique<WebEngineEmbeddedView>(*m_profile, *m_window, viewport, std::move(mapper));
}

void WebEngineSession::apply(const platform::RichWebSettings& settings) {
    m_settings = settings;
    // Runs on the engine's network thread: it may only use the copied flags.
    m_profile->cookieStore()->setCookieFilter(
        [cookies = settings.cookies,
         crossSite = settings.crossSiteCookies](const QWebEngineCookieStore::FilterRequest& request) {
            return cookies && (crossSite || !request.thirdParty);
        });
    QWebEngineSettings* web = m_profile->settings();
    web->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
    web->setAttribute(QWebEngineSettings::LocalStorageEnabled, settings.cookies);
}

} // namespace qtplatform
