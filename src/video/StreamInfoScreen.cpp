/*
 * Leads from the artist's next stream to watching it, or to an advert when nothing is scheduled.
 * frameDetails() fills the artist controls and asks the service; showDetails() stores the reply in
 * controls and opens the way on through the flyer or the flyno button. chooseStream() copies the
 * chosen id and name from those controls into SharedValues, where StreamViewScreen and
 * StreamPlayer pick them up. The frame handlers share m_previousFrame, which keeps the details and
 * the advert from handing over to each other without end.
 */
#include "video/StreamInfoScreen.h"

#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

namespace video {

namespace {

constexpr int kDetailsFrame = 1;
constexpr int kOfferFrame = 2;
constexpr int kAdvertFrame = 4;
constexpr int kLeaveFrame = 6;
constexpr const char* kAdvert = "advert";
constexpr const char* kLeave = "leave";
constexpr const char* kFlyerName = "flyer";

net::ServiceRequest streamInfoRequest(const std::string& artistId) {
    return net::ServiceRequest(net::Host::AppServices, "/stream_info.php")
        .mayRepeat()
        .field("post_code", "stream_infoready")
        .field("art_id", artistId);
}

} // namespace

// The advert's outcomes are given as frame labels. Having no advert leads back to "details", which
// frameDetails() recognises by the frame recorded before it. Frames 3 and 5 need nothing beyond
// enter().
StreamInfoScreen::StreamInfoScreen()
    : m_advert(*this, {.endLabel = "channel",
                       .backLabel = "leave",
                       .noAdvertLabel = "details",
                       .removeVideoAtEnd = true}) {
    onFrame(1, [this] { frameDetails(); });
    onFrame(2, [this] { frameOffer(); });
    onFrame(3, [this] { enter(3); });
    onFrame(4, [this] { frameAdvert(); });
    onFrame(5, [this] { enter(5); });
    onFrame(6, [this] { frameLeave(); });
}

std::vector<stage::ControlRequirement> StreamInfoScreen::requiredControls() {
    using stage::ControlKind;
    // Each pair of numbers is the first and last frame that must have the control: {1, 2} covers
    // the details and the offer, {4, 4} the advert alone.
    return {
        {"art_nam", ControlKind::Text, {1, 2}},   {"art_id", ControlKind::Value, {1, 2}},
        {"str_info", ControlKind::Text, {1, 2}},  {"stream", ControlKind::Value, {1, 2}},
        {"stream_nm", ControlKind::Text, {1, 2}}, {"date_time", ControlKind::Text, {1, 2}},
        {"all", ControlKind::Value, {1, 2}},      {"livv", ControlKind::Button, {1, 1}},
        {"bigg", ControlKind::Button, {1, 1}},    {"flyno", ControlKind::Button, {1, 1}},
        {"substream", ControlKind::Text, {2, 2}}, {"bbc", ControlKind::Button, {2, 2}},
        {"sbut", ControlKind::Button, {2, 2}},    {"myVideo_1", ControlKind::Video, {4, 4}},
        {"vid_bio", ControlKind::Text, {4, 4}},   {"thelink", ControlKind::Text, {4, 4}},
        {"long_txt", ControlKind::Text, {4, 4}},  {"vidbtn", ControlKind::Button, {4, 4}},
        {"adback", ControlKind::Button, {4, 4}},  {"no_stream", ControlKind::Text, {1, 1}},
        {"waiting", ControlKind::Clip, {1, 1}},   {"flyer_hint", ControlKind::Text, {1, 1}},
    };
}

void StreamInfoScreen::enter(int frame) {
    stop();
    // The flyer belongs to the details and the offer; however this frame was reached, it goes.
    removeFlyer();
    // Recorded here too, so that a later visit to the details is not mistaken for a return from
    // the advert.
    m_previousFrame = frame;
}

void StreamInfoScreen::frameDetails() {
    stop();
    // Frame 4 leads back here only when the ads host had no advert.
    const bool cameBackWithoutAdvert = m_previousFrame == kAdvertFrame;
    // Overwritten only after the comparison above. When the reply arrives this field already reads
    // 1, so the result travels in the lambda as a copy. For example, the advert records 4, the
    // details find 4 equal to kAdvertFrame, and a "no" reply then shows the text instead of going
    // to the advert again.
    m_previousFrame = kDetailsFrame;
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_nam", values->get(identity::keys::GlobalUsername2_A));
        setText("art_id", values->get(identity::keys::GlobalUsername3_A));
    }
    putFlyerHolder();
    // Both buttons are wired before the client check, so they work while the reply is awaited and
    // also when no request can be sent.
    onClick("livv", [this] {
        removeFlyer();
        gotoAndStop(kAdvert);
    });
    onClick("bigg", [this] {
        removeFlyer();
        gotoAndStop(kLeave);
    });
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("StreamInfoScreen: no service client for the stream details");
        return;
    }
    // The artist id is read back from its control, so the control has to be filled first.
    // whileShowing() ties the reply to this frame: one that comes after the fan has left must not
    // move the screen.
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
        removeFlyer();
        gotoAndStop(kAdvert);
        return;
    }
    if (reply.get("thefy") == "no") {
        setText("str_info", reply.get("timdayinfo"));
    }
    // Stored before the ways on are opened below, because chooseStream() reads stream and
    // stream_nm from these controls at the time of the tap, when the reply is no longer at hand.
    setText("stream", reply.get("strid"));
    setText("stream_nm", reply.get("stnam"));
    setText("date_time", reply.get("datetime"));
    setText("all", reply.get("all"));
    if (reply.get("thefy") == "no") {
        // Nothing will fill the holder, and it must not take the taps meant for flyno.
        removeFlyer();
        if (stage::Button* flyno = button("flyno")) {
            flyno->setVisible(true);
        }
        onClick("flyno", [this] { chooseStream(); });
        return;
    }
    if (auto flyer = m_flyer.lock()) {
        auto* client = provided<net::ServiceClient>();
        if (client) {
            // The reply names the picture relative to the AppServices host: "a.png" is loaded from
            // "/a.png" there.
            flyer->load(client->hosts().url(net::Host::AppServices, "/" + reply.get("flyernm")));
        }
        flyer->setOnClick([this] {
            // The holder is still present on the offer, where a tap must not choose the stream a
            // second time.
            if (currentFrame() == kDetailsFrame) {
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
        // Written before the jump: StreamViewScreen::frameCheck() takes the id from Global_pid,
        // and StreamPlayer builds its stream name from Global_nam.
        values->set(identity::keys::Global_pid, textOf("stream"));
        values->set(identity::keys::Global_nam, textOf("stream_nm"));
    }
    gotoAndStop("offer");
}

void StreamInfoScreen::frameOffer() {
    stop();
    // Unlike the frames after it, the offer leaves the flyer in place; it goes when sbut is
    // tapped.
    m_previousFrame = kOfferFrame;
    setText("substream", kOfferText);
    onClick("sbut", [this] {
        removeFlyer();
        gotoAndStop("view");
    });
    onClick("bbc", [this] { parentGotoAndStop("menu"); });
}

void StreamInfoScreen::frameAdvert() {
    stop();
    // Set before begin(), so it holds 4 however soon the advert hands back to the details.
    m_previousFrame = kAdvertFrame;
    removeFlyer();
    m_advert.begin();
}

void StreamInfoScreen::frameLeave() {
    stop();
    m_previousFrame = kLeaveFrame;
    removeFlyer();
    parentGotoAndStop("menu");
}

void StreamInfoScreen::putFlyerHolder() {
    // Returning to the details would otherwise leave two holders under the same name.
    removeFlyer();
    auto holder = std::make_shared<stage::PictureHolder>();
    holder->setName(kFlyerName);
    holder->setPosition(kFlyerX, kFlyerY);
    holder->setSize(kFlyerWidth, kFlyerHeight);
    holder->setFitsBox(true);
    // The clip keeps the holder as its child while m_flyer merely observes it, so users have to
    // lock() it first. The Clip lifetime carries it from the details to the offer, which is why
    // the other frames remove it explicitly.
    addChild(holder, stage::ChildLifetime::Clip);
    m_flyer = holder;
}

void StreamInfoScreen::removeFlyer() {
    if (auto flyer = m_flyer.lock()) {
        removeChild(flyer.get());
    }
    m_flyer.reset();
}

} // namespace video
