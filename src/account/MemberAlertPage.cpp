/*
 * Creates a rich web view, hooks up its events and opens a page over the whole screen. Most events
 * only write to the debug log; a captured picture is placed on the screen clip, and the back key
 * goes to onBackKey. The events are set before the page is opened, so its first load is reported
 * too.
 */
#include "account/MemberAlertPage.h"

#include "platform/stage/Clip.h"

#include <array>
#include <charconv>

namespace account {
namespace {

std::string shortest(double value) {
    std::array<char, 32> buffer{};
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return error == std::errc() ? std::string(buffer.data(), end) : std::string();
}

} // namespace

void MemberAlertPage::open(const std::string& url) {
    platform::Platform& platform = m_screen.platform();
    platform::DebugLog& log = platform.log;
    // A second call replaces the view and so destroys the one before it.
    m_view = platform.richWebViews.create();
    log.write("web", "Android SDK version: " + m_view->sdkVersion());

    // The view dies with this object and sends nothing after that, so the events may refer to it.
    platform::RichWebEvents events;
    events.backKey = [this] { onBackKey(); };
    events.pageStarted = [&log] { log.write("web", "page started to be loaded"); };
    events.pageProgress = [&log](int percent) {
        log.write("web", "page loading: " + std::to_string(percent) + "%");
    };
    events.pageFinished = [&log] { log.write("web", "page load completed"); };
    events.sslError = [&log](const std::string& detail) { log.write("web", "error = " + detail); };
    events.messageReceived = [&log](const std::string& message) {
        log.write("web", "onReceivedMessage:  " + message);
    };
    events.pictureCaptured = [this](std::shared_ptr<const platform::Picture> picture) {
        if (!picture) {
            return;
        }
        auto holder = m_screen.placePicture("captured_page", 0, 0, 0, 0, "");
        holder->setPicture(std::move(picture));
    };
    events.touch = [&log](double x, double y) {
        log.write("web", "onTouch > x = " + shortest(x) + " y = " + shortest(y));
    };
    m_view->setEvents(std::move(events));
    m_view->apply(platform::RichWebSettings{});
    m_view->open(url, 0, 0, platform.richWebViews.screenWidthPx(), platform.richWebViews.screenHeightPx());
}

void MemberAlertPage::onBackKey() {
    if (!m_view) {
        return;
    }
    if (m_view->canGoBack()) {
        m_view->goBack();
    } else {
        // The closed view stays in m_view, which is why isOpen asks the view as well as the
        // pointer.
        m_view->close();
    }
}

} // namespace account
