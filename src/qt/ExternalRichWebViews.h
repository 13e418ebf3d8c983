#pragma once

#include "platform/RichWebView.h"
#include "platform/SystemBrowser.h"

#include <memory>

namespace qtplatform {

// The full-screen rich web view on a desktop without an embedded web engine: the page opens in the system
// browser, beside the app, and the view is closed at once (its history and events live in the browser).
class ExternalRichWebViews : public platform::RichWebViews {
public:
    explicit ExternalRichWebViews(platform::SystemBrowser& browser) : m_browser(browser) {}
    std::unique_ptr<platform::RichWebView> create() override;
    int screenWidthPx() const override;
    int screenHeightPx() const override;

private:
    platform::SystemBrowser& m_browser;
};

} // namespace qtplatform
