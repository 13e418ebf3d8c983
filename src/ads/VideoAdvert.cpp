#include "ads/VideoAdvert.h"

#include "net/MediaUrls.h"
#include "platform/stage/Clip.h"
#include "platform/stage/VideoSurface.h"

#include <array>
#include <charconv>
#include <climits>
#include <cmath>

namespace ads {
namespace {

const std::array<VideoAdvertRoute, 4> kRoutes{{
    // host                          frame  remove  page   end  back  none
    {VideoAdvertHost::Hub, 13, false, true, 0, 1, 1},
    {VideoAdvertHost::StreamInfo, 4, true, false, 5, 6, 1},
    {VideoAdvertHost::StreamView, 2, true, false, 3, 4, 3},
    {VideoAdvertHost::VideoSection, 2, false, false, 3, 1, 3},
}};

constexpr const char* kVideo = "myVideo_1";

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

const VideoAdvertRoute& VideoAdvertRoute::of(VideoAdvertHost host) {
    for (const auto& route : kRoutes) {
        if (route.host == host) {
            return route;
        }
    }
    return kRoutes.front();
}

VideoAdvert::VideoAdvert(stage::Clip& screen, VideoAdvertHost host)
    : m_screen(screen), m_route(VideoAdvertRoute::of(host)), m_timer(screen) {}

VideoAdvert::~VideoAdvert() = default;

net::ServiceRequest VideoAdvert::request() {
    return net::ServiceRequest(net::Host::Ads, "/ads_video.php").field("requester", "Pondwick_1");
}

int VideoAdvert::countdownSeconds(std::string_view dur) {
    const std::string_view text = trimmed(dur);
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return 1;
    }
    if (value >= static_cast<double>(INT_MAX)) {
        return INT_MAX;
    }
    return std::max(1, static_cast<int>(std::floor(value)));
}

void VideoAdvert::begin() {
    m_timer.stop();
    const std::uint64_t serial = m_screen.showingSerial();
    std::weak_ptr<int> alive = m_alive;
    std::weak_ptr<stage::DisplayObject> weakScreen = m_screen.weak_from_this();
    m_screen.onClick("adback", [this, alive, weakScreen] {
        if (alive.lock() && weakScreen.lock()) {
            back();
        }
    });
    auto* client = m_screen.provided<net::ServiceClient>();
    if (!client) {
        m_screen.log(m_screen.className() + ": no service client for its video advert");
        return;
    }
    client->send(request(), [this, alive, weakScreen, serial](const net::ReplyVariables& reply) {
        auto screen = weakScreen.lock();
        if (alive.lock() && screen) {
            onReply(reply, serial);
        }
    });
}

void VideoAdvert::onReply(const net::ReplyVariables& reply, std::uint64_t serial) {
    if (m_screen.showingSerial() != serial || !m_screen.isOnStage()) {
        return;
    }
    const std::string& msg = reply.get("msg");
    if (msg.empty()) {
        moveTo(m_route.noAdvertFrame);
        return;
    }
    if (msg != "yes") {
        return;
    }
    m_screen.setText("vid_bio", reply.get("breif"));
    m_screen.setText("thelink", reply.get("theurl"));
    if (stage::VideoSurface* video = m_screen.video(kVideo)) {
        video->setSource(reply.get("vidds"));
        video->setSkinBackground(0x000000, 0.5);
        m_screen.bringToFront(video);
    }
    std::weak_ptr<int> alive = m_alive;
    std::weak_ptr<stage::DisplayObject> weakScreen = m_screen.weak_from_this();
    m_screen.onClick("vidbtn", [this, alive, weakScreen] {
        if (alive.lock() && weakScreen.lock()) {
            m_screen.platform().browser.open(m_screen.textOf("thelink"), false);
        }
    });
    const int seconds = countdownSeconds(reply.get("dur"));
    m_timer.start([this, seconds, serial](int tickCount) { onTick(tickCount, seconds, serial); }, seconds);
}

void VideoAdvert::onTick(int tickCount, int seconds, std::uint64_t serial) {
    if (m_screen.showingSerial() != serial || !m_screen.isOnStage()) {
        m_timer.stop(); // the fan left the advert some other way
        return;
    }
    const int left = std::max(0, seconds - tickCount);
    m_screen.setText("long_txt", std::to_string(left));
    if (left > 0) {
        return;
    }
    m_timer.stop();
    if (m_route.openVideoPageAtEnd) {
        if (auto* client = m_screen.provided<net::ServiceClient>()) {
            m_screen.platform().browser.open(
                net::urls::appVideoPage(client->hosts(), m_screen.textOf("art_id")), true);
        }
    }
    if (m_route.removeVideoAtEnd) {
        removeVideo();
    }
    moveTo(m_route.endFrame);
}

void VideoAdvert::back() {
    m_timer.stop();
    removeVideo();
    m_screen.platform().sound.stopAllSound();
    moveTo(m_route.backFrame);
}

void VideoAdvert::removeVideo() {
    if (stage::VideoSurface* video = m_screen.video(kVideo)) {
        video->player().stop();
        m_screen.removeChild(video);
    }
}

void VideoAdvert::moveTo(int frame) {
    if (frame > 0) {
        m_screen.gotoAndStop(frame);
    }
}

} // namespace ads
