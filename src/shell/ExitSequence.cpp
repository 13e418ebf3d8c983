#include "shell/ExitSequence.h"

#include "ads/AdPlacementRows.h"
#include "ads/HostPosition.h"
#include "identity/LocalStore.h"
#include "identity/Logout.h"
#include "net/ServiceClient.h"
#include "platform/stage/Clip.h"

#include <string>

namespace shell {

ExitSequence::ExitSequence(stage::Clip& appRoot)
    : m_root(appRoot), m_advert(appRoot, ads::rows::appExit()), m_countdown(appRoot) {}

std::vector<stage::ControlRequirement> ExitSequence::requiredControls(int exitFrame) {
    using stage::ControlKind;
    const stage::FrameRange frames{exitFrame, exitFrame};
    return {
        {"art_nam", ControlKind::Value, frames},       {"lat", ControlKind::Value, frames},
        {"lon", ControlKind::Value, frames},           {"text1", ControlKind::Text, frames},
        {"adtext8", ControlKind::Value, frames},       {"close_btn", ControlKind::Button, frames},
        {"exit_advert", ControlKind::Picture, frames}, {"countdown_cap", ControlKind::Text, frames},
        {"countdown_unit", ControlKind::Text, frames},
    };
}

void ExitSequence::begin() {
    m_root.stop();
    m_root.onClick("close_btn", [this] { quit(); });
    auto* client = m_root.provided<net::ServiceClient>();
    if (!client) {
        m_root.log("ExitSequence: no service client; the exit screen waits for close_btn");
        return;
    }
    if (auto* store = m_root.provided<identity::LocalStore>()) {
        identity::Logout::send(*client, *store);
    }
    // The advert goes out with the position texts as they stand; the host's position comes after it.
    m_advert.begin([this] { startCountdown(); });
    ads::HostPosition::ask(m_root);
}

void ExitSequence::startCountdown() {
    // The number says nothing by itself; without an advert nothing counts, and the captions stay empty.
    m_root.setText("countdown_cap", "The app closes in");
    m_root.setText("countdown_unit", "seconds");
    m_countdown.start("text1", kCountdownSeconds, [this] {
        m_advert.remove();
        quit();
    });
}

void ExitSequence::quit() {
    if (m_quitting) {
        return; // the count's end and a tap on close_btn in the same moment end the app once
    }
    m_quitting = true;
    m_countdown.stop();
    m_root.platform().lifecycle.quit();
}

} // namespace shell
