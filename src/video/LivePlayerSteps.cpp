#include "video/LivePlayerSteps.h"

#include "platform/stage/Clip.h"

namespace video {

LivePlayerSteps::LivePlayerSteps(stage::Clip& player, Hooks hooks)
    : m_player(player), m_hooks(std::move(hooks)), m_server(player), m_session(player) {
    m_player.onFrame("wait", [this] { frameWaitForServer(); });
    m_player.onFrame("playing", [this] { frameConnect(); });
    m_player.onFrame("handback", [this] { frameHandBack(); });
}

std::vector<stage::ControlRequirement> LivePlayerSteps::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_id", ControlKind::Value, {"wait", "playing"}},
        {"stream_nm", ControlKind::Text, {"wait", "playing"}},
        {"artnam", ControlKind::Text, {"wait", "playing"}},
        {"server", ControlKind::Value, {"wait", "playing"}},
        {"bbback", ControlKind::Button, {"wait", "playing"}},
        {LiveStreamSession::kArea, ControlKind::Shape, {"playing"}},
    };
}

void LivePlayerSteps::frameWaitForServer() {
    m_player.stop();
    if (m_hooks.waiting) {
        m_hooks.waiting();
    }
    m_player.onClick("bbback", [this] { leave(); });
    m_server.ask();
}

void LivePlayerSteps::frameConnect() {
    m_player.stop();
    m_player.onClick("bbback", [this] { leave(); });
    const std::string name = m_hooks.streamName ? m_hooks.streamName() : std::string();
    m_session.open(m_server.serverAddress(), name);
    m_media.attachToSession();
}

void LivePlayerSteps::frameHandBack() {
    m_player.stop();
    close();
    m_player.returnToParent();
}

void LivePlayerSteps::leave() {
    close();
    m_player.platform().sound.stopAllSound();
    m_player.gotoAndStop("handback");
}

void LivePlayerSteps::close() {
    if (m_hooks.ending) {
        m_hooks.ending();
    }
    m_session.close();
}

} // namespace video
