#include "video/ChannelPlayer.h"

#include "identity/SharedValues.h"

namespace video {

ChannelPlayer::ChannelPlayer() : m_server(*this), m_session(*this), m_breakCheck(*this) {
    onFrame(1, [this] { frameWaitForServer(); });
    onFrame(2, [this] { frameConnect(); });
    onFrame(3, [this] { frameHandBack(); });
}

std::vector<stage::ControlRequirement> ChannelPlayer::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_id", ControlKind::Value, {1, 2}},
        {"stream_nm", ControlKind::Text, {1, 2}},
        {"artnam", ControlKind::Text, {1, 2}},
        {"server", ControlKind::Value, {1, 2}},
        {"timer_txt", ControlKind::Value, {2, 2}},
        {"bbback", ControlKind::Button, {1, 2}},
        {LiveStreamSession::kArea, ControlKind::Shape, {2, 2}},
    };
}

std::string ChannelPlayer::streamNameFor(const std::string& artistName) {
    return "QOR" + artistName;
}

void ChannelPlayer::frameWaitForServer() {
    stop();
    if (auto* values = provided<identity::SharedValues>()) {
        setText("stream_nm", values->get(identity::keys::Global_nam));
    }
    onClick("bbback", [this] { leave(); });
    m_server.ask();
}

void ChannelPlayer::frameConnect() {
    stop();
    onClick("bbback", [this] { leave(); });
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_id", values->get(identity::keys::GlobalUsername3_A));
    }
    // The first check goes out before the connection is opened.
    m_breakCheck.start(textOf("art_id"), [this] { leave(); });
    m_session.open(m_server.serverAddress(), streamNameFor(textOf("artnam")));
}

void ChannelPlayer::frameHandBack() {
    stop();
    m_breakCheck.stop();
    m_session.close();
    returnToParent();
}

void ChannelPlayer::leave() {
    m_breakCheck.stop();
    m_session.close();
    platform().sound.stopAllSound();
    gotoAndStop("handback");
}

void ChannelPlayer::leftStage() {
    m_breakCheck.stop();
    m_session.close();
}

} // namespace video
