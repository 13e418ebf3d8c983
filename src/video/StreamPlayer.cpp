#include "video/StreamPlayer.h"

#include "identity/AppProfile.h"
#include "identity/SharedValues.h"
#include "net/ServiceClient.h"

namespace video {

StreamPlayer::StreamPlayer() : m_session(*this) {
    onFrame(1, [this] { frameWaitForServer(); });
    onFrame(2, [this] { frameConnect(); });
    onFrame(3, [this] { frameHandBack(); });
}

std::vector<stage::ControlRequirement> StreamPlayer::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_id", ControlKind::Value, {1, 2}},  {"stream_nm", ControlKind::Text, {1, 2}},
        {"artnam", ControlKind::Text, {1, 2}},   {"server", ControlKind::Value, {1, 2}},
        {"bbback", ControlKind::Button, {1, 2}}, {LiveStreamSession::kArea, ControlKind::Shape, {2, 2}},
    };
}

std::string StreamPlayer::streamNameFor(const std::string& streamName, const std::string& artistId) {
    return "QOR" + streamName + artistId;
}

void StreamPlayer::frameWaitForServer() {
    stop();
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_id", values->get(identity::keys::GlobalUsername3_A));
        setText("stream_nm", values->get(identity::keys::Global_nam));
    }
    onClick("bbback", [this] { leave(); });
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("StreamPlayer: no service client for the app profile");
        return;
    }
    client->send(identity::AppProfile::request(), whileShowing(), [this](const net::ReplyVariables& reply) {
        const auto profile = identity::AppProfile::fromReply(reply);
        if (!profile) {
            return;
        }
        setText("artnam", profile->artName);
        setText("server", profile->theServer);
        gotoAndStop("playing");
    });
}

void StreamPlayer::frameConnect() {
    stop();
    onClick("bbback", [this] { leave(); });
    m_session.open("rtmp://" + textOf("server"), streamNameFor(textOf("stream_nm"), textOf("art_id")));
}

void StreamPlayer::frameHandBack() {
    stop();
    m_session.close();
    parentGotoAndStop(4);
}

void StreamPlayer::leave() {
    m_session.close();
    platform().sound.stopAllSound();
    gotoAndStop("handback");
}

void StreamPlayer::leftStage() {
    m_session.close();
}

} // namespace video
