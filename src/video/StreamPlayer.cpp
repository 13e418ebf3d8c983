#include "video/StreamPlayer.h"

#include "identity/SharedValues.h"

namespace video {

StreamPlayer::StreamPlayer() : m_server(*this), m_session(*this) {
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
    m_server.ask();
}

void StreamPlayer::frameConnect() {
    stop();
    onClick("bbback", [this] { leave(); });
    m_session.open(m_server.serverAddress(), streamNameFor(textOf("stream_nm"), textOf("art_id")));
}

void StreamPlayer::frameHandBack() {
    stop();
    m_session.close();
    returnToParent();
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
