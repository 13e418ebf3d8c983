/*
 * Finds out whether the chosen stream plays in the app or on its web page, and takes the fan
 * there. frameCheck() copies the ids from SharedValues into controls and sends the check; the
 * reply leads either through the advert to the watch frame or to openStreamPage(). The controls
 * carry the ids from frame to frame, so the later requests read them from there.
 */
#include "video/StreamViewScreen.h"

#include "identity/LocalStore.h"
#include "identity/MemberLink.h"
#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

namespace video {

// The end of the advert and the lack of one both lead to "watch", so a missing advert does not
// keep the fan from the stream.
StreamViewScreen::StreamViewScreen()
    : m_advert(
          *this,
          {.endLabel = "watch", .backLabel = "leave", .noAdvertLabel = "watch", .removeVideoAtEnd = true}) {
    onFrame(1, [this] { frameCheck(); });
    onFrame(2, [this] { frameAdvert(); });
    onFrame(3, [this] { frameWatch(); });
    onFrame(4, [this] { frameLeave(); });
}

std::vector<stage::ControlRequirement> StreamViewScreen::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_nam", ControlKind::Value, {1, 3}},  {"art_id", ControlKind::Value, {1, 3}},
        {"stream", ControlKind::Value, {1, 3}},   {"all", ControlKind::Value, {1, 3}},
        {"adback", ControlKind::Button, {1, 2}},  {"myVideo_1", ControlKind::Video, {2, 2}},
        {"vid_bio", ControlKind::Text, {2, 2}},   {"thelink", ControlKind::Text, {2, 2}},
        {"long_txt", ControlKind::Text, {2, 2}},  {"vidbtn", ControlKind::Button, {2, 2}},
        {"player", ControlKind::Clip, {3, 3}},    {"waiting", ControlKind::Clip, {1, 1}},
        {"check_msg", ControlKind::Text, {1, 1}},
    };
}

net::ServiceRequest StreamViewScreen::checkRequest(const std::string& artistId) {
    return net::ServiceRequest(net::Host::AppServices, "/stream_info.php")
        .mayRepeat()
        .field("post_code", "stream_infoready2")
        .field("art_id", artistId);
}

// The artist goes in "artid" here but in "art_id" in checkRequest(), so the field lists are not
// interchangeable. This request is also not marked mayRepeat().
net::ServiceRequest StreamViewScreen::countRequest(const std::string& artistId, const std::string& streamId) {
    return net::ServiceRequest(net::Host::AppServices, "/stream_info.php")
        .field("post_code", "add_count")
        .field("artid", artistId)
        .field("stream", streamId);
}

void StreamViewScreen::frameCheck() {
    stop();
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_nam", values->get(identity::keys::GlobalUsername2_A));
        setText("art_id", values->get(identity::keys::GlobalUsername3_A));
        // This is the id that StreamInfoScreen::chooseStream() stored; frameWatch() later reports
        // it from this control.
        setText("stream", values->get(identity::keys::Global_pid));
    }
    // Wired before the client check, so Back works even when no check can be sent.
    onClick("adback", [this] {
        platform().sound.stopAllSound();
        gotoAndStop("leave");
    });
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("StreamViewScreen: no service client for the stream check");
        return;
    }
    client->send(checkRequest(textOf("art_id")), whileShowing(), [this](const net::ReplyVariables& reply) {
        // Stored before the branch, because openStreamPage() reads it from the control to build
        // the link.
        setText("all", reply.get("all"));
        // Just an empty msg continues in the app; any other text, whatever it says, opens the web
        // page.
        if (reply.get("msg").empty()) {
            gotoAndStop("advert");
        } else {
            openStreamPage();
        }
    });
}

void StreamViewScreen::openStreamPage() {
    auto* client = provided<net::ServiceClient>();
    auto* store = provided<identity::LocalStore>();
    // The link needs the hosts from the client and the credential from the store, so lacking
    // either one means no page is opened.
    if (!client || !store) {
        log("StreamViewScreen: no service client or store for the stream page");
        return;
    }
    platform().browser.open(identity::MemberLink::page(client->hosts(), store->credential().text(), "view",
                                                       textOf("art_nam"), textOf("all")),
                            false);
    // The check is over: the screen stays, with Back, and says where the stream went instead of waiting on.
    if (auto* waiting = find<stage::Clip>("waiting")) {
        waiting->setVisible(false);
    }
    setText("check_msg", kOnItsPageText);
}

void StreamViewScreen::frameAdvert() {
    stop();
    m_advert.begin();
}

void StreamViewScreen::frameWatch() {
    stop();
    // Counted before the player (started after this set-up) connects; the reply is not read.
    if (auto* client = provided<net::ServiceClient>()) {
        // Each entry into this frame sends one count; nothing remembers an earlier entry.
        client->send(countRequest(textOf("art_id"), textOf("stream")));
    }
}

void StreamViewScreen::frameLeave() {
    stop();
    // Moves the parent to its own "leave" frame, from which StreamInfoScreen goes on to the menu.
    parentGotoAndStop("leave");
}

} // namespace video
