/*
 * Passes each opened address to the system browser in place of an embedded view. The views keep no
 * page state, so settings and events are dropped, and going back or closing does nothing. The
 * screen size is read afresh on each call.
 */
#include "qt/ExternalRichWebViews.h"

#include <QGuiApplication>
#include <QScreen>

namespace qtplatform {
namespace {

class ExternalView : public platform::RichWebView {
public:
    explicit ExternalView(platform::SystemBrowser& browser) : m_browser(browser) {}
    std::string sdkVersion() const override { return "desktop"; }
    void setEvents(platform::RichWebEvents) override {}
    void apply(const platform::RichWebSettings&) override {}
    void open(const std::string& url, int, int, int, int) override { m_browser.open(url, true); }
    bool canGoBack() const override { return false; }
    void goBack() override {}
    void close() override {}
    bool isOpen() const override { return false; }

private:
    platform::SystemBrowser& m_browser;
};

// Physical pixels, or 0 by 0 without a screen. QScreen::size() is device-independent: 1280x720 at
// a ratio of 1.5 gives 1920x1080.
QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return {0, 0};
    }
    return screen->size() * screen->devicePixelRatio();
}

} // namespace

std::unique_ptr<platform::RichWebView> ExternalRichWebViews::create() {
    return std::make_unique<ExternalView>(m_browser);
}

int ExternalRichWebViews::screenWidthPx() const {
    return screenSize().width();
}

int ExternalRichWebViews::screenHeightPx() const {
    return screenSize().height();
}

} // namespace qtplatform
