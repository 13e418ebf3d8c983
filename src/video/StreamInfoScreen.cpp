#include "video/StreamInfoScreen.h"

#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

namespace video {

namespace {

constexpr const char* kDetails = "details";
constexpr const char* kOffer = "offer";
constexpr const char* kView = "view";
constexpr const char* kAdvert = "advert";
constexpr const char* kChannel = "channel";
constexpr const char* kLeave = "leave";

net::ServiceRequest streamInfoRequest(const std::string& artistId) {
    return net::ServiceRequest(net::Host::AppServices, "/stream_info.php")
        .mayRepeat()
        .field("post_code", "stream_infoready")
        .field("art_id", artistId);
}

} // namespace

StreamInfoScreen::StreamInfoScreen()
    : m_advert(*this, {.endLabel = "channel",
                       .backLabel = "leave",
                       .noAdvertLabel = "details",
                       .removeVideoAtEnd = true}) {
    onFrame(kDetails, [this] { frameDetails(); });
    onFrame(kOffer, [this] { frameOffer(); });
    onFrame(kView, [this] { enter(kView); });
    onFrame(kAdvert, [this] { frameAdvert(); });
    onFrame(kChannel, [this] { enter(kChannel); });
    onFrame(kLeave, [this] { frameLeave(); });
}

std::vector<std::string> StreamInfoScreen::requiredLabels() {
    return {kDetails, kOffer, kView, kAdvert, kChannel, kLeave};
}

std::vector<stage::ControlRequirement> StreamInfoScreen::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_nam", ControlKind::Text, {kDetails, kOffer}},
        {"art_id", ControlKind::Value, {kDetails, kOffer}},
        {"str_info", ControlKind::Text, {kDetails, kOffer}},
        {"stream", ControlKind::Value, {kDetails, kOffer}},
        {"stream_nm", ControlKind::Text, {kDetails, kOffer}},
        {"date_time", ControlKind::Text, {kDetails, kOffer}},
        {"all", ControlKind::Value, {kDetails, kOffer}},
        {"flyer", ControlKind::Picture, {kDetails, kOffer}},
        {"livv", ControlKind::Button, {kDetails}},
        {"bigg", ControlKind::Button, {kDetails}},
        {"flyno", ControlKind::Button, {kDetails}},
        {"no_stream", ControlKind::Text, {kDetails}},
        {"waiting", ControlKind::Clip, {kDetails}},
        {"flyer_hint", ControlKind::Text, {kDetails}},
        {"substream", ControlKind::Text, {kOffer}},
        {"bbc", ControlKind::Button, {kOffer}},
        {"sbut", ControlKind::Button, {kOffer}},
        {"myVideo_1", ControlKind::Video, {kAdvert}},
        {"vid_bio", ControlKind::Text, {kAdvert}},
        {"thelink", ControlKind::Text, {kAdvert}},
        {"long_txt", ControlKind::Text, {kAdvert}},
        {"vidbtn", ControlKind::Button, {kAdvert}},
        {"adback", ControlKind::Button, {kAdvert}},
    };
}

void StreamInfoScreen::enter(const char* label) {
    stop();
    m_previousLabel = label;
}

void StreamInfoScreen::frameDetails() {
    stop();
    // The advert leads back here only when the ads host had no advert.
    const bool cameBackWithoutAdvert = m_previousLabel == kAdvert;
    m_previousLabel = kDetails;
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_nam", values->get(identity::keys::GlobalUsername2_A));
        setText("art_id", values->get(identity::keys::GlobalUsername3_A));
    }
    onClick("livv", [this] { gotoAndStop(kAdvert); });
    onClick("bigg", [this] { gotoAndStop(kLeave); });
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("StreamInfoScreen: no service client for the stream details");
        return;
    }
    client->send(streamInfoRequest(textOf("art_id")), whileShowing(),
                 [this, cameBackWithoutAdvert](const net::ReplyVariables& reply) {
                     showDetails(reply, cameBackWithoutAdvert);
                 });
}

void StreamInfoScreen::showDetails(const net::ReplyVariables& reply, bool cameBackWithoutAdvert) {
    if (auto* waiting = find<stage::Clip>("waiting")) {
        waiting->setVisible(false);
    }
    if (reply.get("msg") == "no") {
        if (cameBackWithoutAdvert) {
            setText("no_stream", kNothingScheduledText);
            return;
        }
        gotoAndStop(kAdvert);
        return;
    }
    if (reply.get("thefy") == "no") {
        setText("str_info", reply.get("timdayinfo"));
    }
    setText("stream", reply.get("strid"));
    setText("stream_nm", reply.get("stnam"));
    setText("date_time", reply.get("datetime"));
    setText("all", reply.get("all"));
    if (reply.get("thefy") == "no") {
        // Nothing will fill the holder, and it must not take the taps meant for flyno.
        if (stage::PictureHolder* flyer = picture("flyer")) {
            flyer->setVisible(false);
        }
        if (stage::Button* flyno = button("flyno")) {
            flyno->setVisible(true);
        }
        onClick("flyno", [this] { chooseStream(); });
        return;
    }
    if (stage::PictureHolder* flyer = picture("flyer")) {
        auto* client = provided<net::ServiceClient>();
        if (client) {
            flyer->load(client->hosts().url(net::Host::AppServices, "/" + reply.get("flyernm")));
        }
        flyer->setOnClick([this] {
            if (currentLabel() == kDetails) {
                chooseStream();
            }
        });
        // Nothing else on the screen says that the picture is the way on.
        if (stage::DisplayObject* hint = child("flyer_hint")) {
            hint->setVisible(true);
        }
    }
}

void StreamInfoScreen::chooseStream() {
    if (auto* values = provided<identity::SharedValues>()) {
        values->set(identity::keys::Global_pid, textOf("stream"));
        values->set(identity::keys::Global_nam, textOf("stream_nm"));
    }
    gotoAndStop(kOffer);
}

void StreamInfoScreen::frameOffer() {
    stop();
    m_previousLabel = kOffer;
    setText("substream", kOfferText);
    onClick("sbut", [this] { gotoAndStop(kView); });
    onClick("bbc", [this] { parentGotoAndStop("menu"); });
}

void StreamInfoScreen::frameAdvert() {
    stop();
    m_previousLabel = kAdvert;
    m_advert.begin();
}

void StreamInfoScreen::frameLeave() {
    stop();
    m_previousLabel = kLeave;
    parentGotoAndStop("menu");
}

} // namespace video
