/*
 * Runs one showing of a video advert. begin() wires the ways out and sends the request, onReply()
 * fills the screen and starts the countdown, and atZero() or back() then moves the screen to a
 * label from the route. The methods share the countdown and the screen's own texts: the link and
 * the artist id are read from those texts at the moment they are needed.
 */
#include "ads/VideoAdvert.h"

#include "net/MediaUrls.h"
#include "platform/stage/Clip.h"
#include "platform/stage/VideoSurface.h"

#include <charconv>
#include <climits>
#include <cmath>

namespace ads {
namespace {

constexpr const char* kVideo = "myVideo_1";

// The result is a view into the caller's text and lives no longer than it; a text of blanks alone
// gives an empty view.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

VideoAdvert::VideoAdvert(stage::Clip& screen, VideoAdvertRoute route)
    : m_screen(screen), m_route(std::move(route)), m_countdown(screen) {}

VideoAdvert::~VideoAdvert() = default;

net::ServiceRequest VideoAdvert::request() {
    return net::ServiceRequest(net::Host::Ads, "/ads_video.php").mayRepeat().field("requester", "Pondwick_1");
}

// The number must take up the whole trimmed text: " 12.9 " is floored to 12, while "30s" stops
// before the s and counts 1, and "-5" is raised to 1.
int VideoAdvert::countdownSeconds(std::string_view dur) {
    const std::string_view text = trimmed(dur);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return 1;
    }
    // Casting a double above INT_MAX to int is undefined, so such values end here.
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return std::max(1, static_cast<int>(std::floor(value)));
}

void VideoAdvert::begin() {
    // A countdown left from an earlier begin() must not run on into the new showing.
    m_countdown.stop();
    // The fan may leave the advert some other way than its buttons: the countdown ends with the frame.
    m_screen.onLeave([this] { m_countdown.stop(); });
    // Wired before the client is looked up, so the button works even when no request can be sent.
    m_screen.onClick("adback", [this] { back(); });
    auto* client = m_screen.provided<net::ServiceClient>();
    if (!client) {
        m_screen.log(m_screen.className() + ": no service client for its video advert");
        return;
    }
    client->send(request(), m_screen.whileShowing(),
                 [this](const net::ReplyVariables& reply) { onReply(reply); });
}

void VideoAdvert::onReply(const net::ReplyVariables& reply) {
    const std::string& msg = reply.get("msg");
    if (msg.empty()) {
        moveTo(m_route.noAdvertLabel);
        return;
    }
    if (msg != "yes") {
        return;
    }
    m_screen.setText("vid_bio", reply.get("breif"));
    m_screen.setText("thelink", reply.get("theurl"));
    // A screen without the surface still gets its texts, its link button and its countdown.
    if (stage::VideoSurface* video = m_screen.video(kVideo)) {
        video->setSource(reply.get("vidds"));
        video->setSkinBackground(0x000000, 0.5);
        m_screen.bringToFront(video);
    }
    m_screen.onClick("vidbtn",
                     [this] { m_screen.platform().browser.open(m_screen.textOf("thelink"), false); });
    m_countdown.start("long_txt", countdownSeconds(reply.get("dur")), [this] { atZero(); });
}

void VideoAdvert::atZero() {
    if (m_route.openVideoPageAtEnd) {
        // Without a client there are no hosts to build the page address from, so the page is
        // skipped and the move to endLabel still follows.
        if (auto* client = m_screen.provided<net::ServiceClient>()) {
            m_screen.platform().browser.open(
                net::urls::appVideoPage(client->hosts(), m_screen.textOf("art_id")), true);
        }
    }
    if (m_route.removeVideoAtEnd) {
        removeVideo();
    }
    moveTo(m_route.endLabel);
}

void VideoAdvert::back() {
    // With an empty backLabel the frame is not left, so the onLeave hook alone would not stop the
    // countdown.
    m_countdown.stop();
    removeVideo();
    m_screen.platform().sound.stopAllSound();
    moveTo(m_route.backLabel);
}

void VideoAdvert::removeVideo() {
    if (stage::VideoSurface* video = m_screen.video(kVideo)) {
        // The player is stopped while the surface is still a child of the screen; the pointer is
        // not used after removeChild.
        video->player().stop();
        m_screen.removeChild(video);
    }
}

void VideoAdvert::moveTo(const std::string& label) {
    if (!label.empty()) {
        m_screen.gotoAndStop(label);
    }
}

} // namespace ads
