/*
 * Offers the artist's video if there is one, runs an advert and then moves the parent to "newvid".
 * Frame 1 starts the video request, the first banner and the position query without waiting for
 * one another, so their order decides what the banner's request can carry. art_nam, lat and lon
 * exist on both frames 1 and 2, which keeps their values available during the advert.
 */
#include "video/VideoSectionScreen.h"

#include "ads/AdPlacementRows.h"
#include "ads/HostPosition.h"
#include "identity/LocalStore.h"
#include "net/ServiceClient.h"

namespace video {

// A finished advert and a missing one both go on to "done". Back leads to "start", where
// frameStart() hides the play button and asks for the video again.
VideoSectionScreen::VideoSectionScreen()
    : m_startBanner(*this, ads::rows::videoSectionStart()),
      m_advertBanner(*this, ads::rows::videoSectionPlayer()),
      m_advert(*this, {.endLabel = "done", .backLabel = "start", .noAdvertLabel = "done"}) {
    onFrame(1, [this] { frameStart(); });
    onFrame(2, [this] { frameAdvert(); });
    onFrame(3, [this] { frameDone(); });
}

std::vector<stage::ControlRequirement> VideoSectionScreen::requiredControls() {
    using stage::ControlKind;
    return {
        {"vidbtn1", ControlKind::Text, {1, 1}},  {"ply", ControlKind::Button, {1, 1}},
        {"baky", ControlKind::Button, {1, 1}},   {"art_nam", ControlKind::Value, {1, 2}},
        {"lat", ControlKind::Value, {1, 2}},     {"lon", ControlKind::Value, {1, 2}},
        {"adtext", ControlKind::Text, {1, 2}},   {"myVideo_1", ControlKind::Video, {2, 2}},
        {"vid_bio", ControlKind::Text, {2, 2}},  {"thelink", ControlKind::Text, {2, 2}},
        {"long_txt", ControlKind::Text, {2, 2}}, {"vidbtn", ControlKind::Button, {2, 2}},
        {"adback", ControlKind::Button, {2, 2}}, {"advert", ControlKind::Picture, {1, 2}},
    };
}

net::ServiceRequest VideoSectionScreen::videoRequest() {
    return net::ServiceRequest(net::Host::Network, "/get_id_for_vid_parse.php")
        .mayRepeat()
        .field("parse_var", "get_id");
}

void VideoSectionScreen::frameStart() {
    stop();
    if (stage::Button* play = button("ply")) {
        // Hidden on each entry until showVideo() brings it back; without a client no reply comes
        // and it stays hidden.
        play->setVisible(false);
    }
    // The banner's click report reads the credential from the store when tapped.
    if (!provided<identity::LocalStore>()) {
        log("VideoSectionScreen: no local store for the banner's click report");
    }
    auto* client = provided<net::ServiceClient>();
    if (client) {
        client->send(videoRequest(), whileShowing(),
                     [this](const net::ReplyVariables& reply) { showVideo(reply); });
    } else {
        log("VideoSectionScreen: no service client for the video name");
    }
    // Sent before the replies above and below, so it carries art_nam, lat and lon as they stand.
    m_startBanner.begin();
    onClick("ply", [this] {
        // Removed before the jump, so this banner is gone when m_advertBanner begins on frame 2.
        m_startBanner.remove();
        gotoAndStop("advert");
    });
    onClick("baky", [this] {
        m_startBanner.remove();
        parentGotoAndStop("menu");
    });
    ads::HostPosition::ask(*this);
}

void VideoSectionScreen::showVideo(const net::ReplyVariables& reply) {
    // Exactly "on" counts as having a video; an empty or different value shows the fallback text
    // and leaves the play button hidden.
    if (reply.get("ads_flash") != "on") {
        setText("vidbtn1", kNoVideoText);
        return;
    }
    setText("vidbtn1", reply.get("vidname"));
    // Arrives after the start banner's request has gone out, so that banner does not carry this
    // value, while frame 2 finds it in the control.
    setText("art_nam", reply.get("appmemid"));
    if (stage::Button* play = button("ply")) {
        play->setVisible(true);
    }
}

void VideoSectionScreen::frameAdvert() {
    stop();
    m_advert.begin();
    m_advertBanner.begin();
}

void VideoSectionScreen::frameDone() {
    stop();
    parentGotoAndStop("newvid");
}

} // namespace video
