/*
 * Registers handlers for three frames on the player's clip and takes a live stream through them:
 * ask for the server, open the session, close and hand back. The player adds its own work through
 * optional hooks. The waiting frame ends when the server lookup moves the clip on or the back
 * button calls leave().
 */
#include "video/LivePlayerSteps.h"

#include "platform/stage/Clip.h"

namespace video {

LivePlayerSteps::LivePlayerSteps(stage::Clip& player, Hooks hooks)
    : m_player(player), m_hooks(std::move(hooks)), m_server(player), m_session(player) {
    m_player.onFrame(1, [this] { frameWaitForServer(); });
    m_player.onFrame(2, [this] { frameConnect(); });
    m_player.onFrame(3, [this] { frameHandBack(); });
}

std::vector<stage::ControlRequirement> LivePlayerSteps::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_id", ControlKind::Value, {1, 2}},  {"stream_nm", ControlKind::Text, {1, 2}},
        {"artnam", ControlKind::Text, {1, 2}},   {"server", ControlKind::Value, {1, 2}},
        {"bbback", ControlKind::Button, {1, 2}}, {LiveStreamSession::kArea, ControlKind::Shape, {2, 2}},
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
    m_player.parentGotoAndStop(4);
}

// The move to handback runs frameHandBack(), which calls close() again, so the ending hook and the
// session's close() must both bear repeated calls.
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
