#pragma once

#include "qt/RichWebEngine.h"

#include <QPointer>
#include <QWebEngineProfile>

#include <memory>
#include <string>

namespace qtplatform {

// One browsing profile for every web view of a run (the rich ones and the embedded ones), so cookies
// (cross-site ones included) outlive the view that received them.
//
// The profile is off the record: its cache, cookies, history and page storage live in memory and go with the
// run. Member pages carry the fan's credential, password and all, in their address (the network host's
// contract), and a profile on disk would keep those addresses as cache keys and in its history.
//
// How the view's settings map onto the engine:
// - cookies, cross-site cookies: the profile keeps every cookie for the run; a cookie filter refuses all
//   cookies, or only third-party ones, when the settings turn them off.
// - location access: the page's geolocation permission request is granted (or denied when off); every other
//   permission a page asks for is denied.
// - zoom off: the zoom factor stays 1; ctrl+wheel, zoom gestures, multi-touch pinches and the ctrl +/-/0 keys
//   never reach the page.
// - JavaScript stays on; the background colour is the page's background before and under the page.
// - picture capture: kept as a setting only. The engine could grab the view on demand (QWidget::grab), but
//   nothing in the app asks for a picture, so none is taken.
// - no engine equivalent, so ignored: the weak-activity and runtime-prefix options (they belong to a mobile
//   platform's web component) and scroll bounce (a desktop engine has no elastic overscroll).
class WebEngineSession : public RichWebSession {
public:
    WebEngineSession(QWidget& window, std::string version);
    ~WebEngineSession() override;
    WebEngineSession(const WebEngineSession&) = delete;
    WebEngineSession& operator=(const WebEngineSession&) = delete;

    std::unique_ptr<EngineWebView> createView() override;
    std::unique_ptr<EngineEmbeddedView> createEmbeddedView(const platform::DesignRect& viewport,
                                                           ViewportMapper mapper) override;

    // In force from now on, for every view of the session.
    void apply(const platform::RichWebSettings& settings);
    const platform::RichWebSettings& settings() const { return m_settings; }
    QWebEngineProfile& profile() { return *m_profile; }
    const std::string& version() const { return m_version; }

private:
    QPointer<QWidget> m_window;
    std::string m_version;
    platform::RichWebSettings m_settings;
    std::unique_ptr<QWebEngineProfile> m_profile;
};

} // namespace qtplatform
