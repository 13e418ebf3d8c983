#include "video/VideoSectionScreen.h"

#include "ads/AdPlacementRows.h"
#include "ads/HostPosition.h"
#include "identity/LocalStore.h"
#include "net/ServiceClient.h"

namespace video {

VideoSectionScreen::VideoSectionScreen()
    : m_startBanner(*this, ads::rows::videoSectionStart()),
      m_advertBanner(*this, ads::rows::videoSectionPlayer()),
      m_advert(*this, {.endLabel = "done", .backLabel = "start", .noAdvertLabel = "done"}) {
    onFrame("start", [this] { frameStart(); });
    onFrame("advert", [this] { frameAdvert(); });
    onFrame("done", [this] { frameDone(); });
}

std::vector<std::string> VideoSectionScreen::requiredLabels() {
    return {"start", "advert", "done"};
}

std::vector<stage::ControlRequirement> VideoSectionScreen::requiredControls() {
    using stage::ControlKind;
    return {
        {"vidbtn1", ControlKind::Text, {"start"}},
        {"ply", ControlKind::Button, {"start"}},
        {"baky", ControlKind::Button, {"start"}},
        {"art_nam", ControlKind::Value, {"start", "advert"}},
        {"lat", ControlKind::Value, {"start", "advert"}},
        {"lon", ControlKind::Value, {"start", "advert"}},
        {"adtext", ControlKind::Text, {"start", "advert"}},
        {"advert", ControlKind::Picture, {"start", "advert"}},
        {"myVideo_1", ControlKind::Video, {"advert"}},
        {"vid_bio", ControlKind::Text, {"advert"}},
        {"thelink", ControlKind::Text, {"advert"}},
        {"long_txt", ControlKind::Text, {"advert"}},
        {"vidbtn", ControlKind::Button, {"advert"}},
        {"adback", ControlKind::Button, {"advert"}},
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
    if (reply.get("ads_flash") != "on") {
        setText("vidbtn1", kNoVideoText);
        return;
    }
    setText("vidbtn1", reply.get("vidname"));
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
