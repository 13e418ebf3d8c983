/*
 * Gives a screen its "waiting" and "page" frames: the first copies the artist's values from
 * SharedValues into controls and moves on once there is an id, the second builds the member link
 * and hands it to the viewer.
 */
#include "web/MemberPageFrames.h"

#include "identity/LocalStore.h"
#include "identity/MemberLink.h"
#include "identity/SharedValues.h"
#include "net/ServiceClient.h"
#include "platform/stage/Clip.h"

namespace web {

// The handlers registered on the screen capture this object, so it has to live for as long as the
// screen can run them.
MemberPageFrames::MemberPageFrames(stage::Clip& screen, std::string kind)
    : m_screen(screen), m_kind(std::move(kind)), m_viewer(screen) {
    m_screen.onFrame("waiting", [this] { frameWaiting(); });
    m_screen.onFrame("page", [this] { framePage(); });
}

std::vector<stage::ControlRequirement> MemberPageFrames::requiredControls() {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> controls = {
        {"art_alb", ControlKind::Value, {"waiting", "page"}},
        {"art_nam", ControlKind::Value, {"waiting", "page"}},
        {"art_id", ControlKind::Value, {"waiting", "page"}},
        {"apnam", ControlKind::Value, {"page"}},
        {"typp", ControlKind::Value, {"page"}},
    };
    // The viewer's controls are required on "page" alone, the frame where framePage() shows it.
    for (auto& control : PageViewer::requiredControls({"page"})) {
        controls.push_back(std::move(control));
    }
    return controls;
}

void MemberPageFrames::frameWaiting() {
    m_screen.stop();
    if (auto* shared = m_screen.provided<identity::SharedValues>()) {
        m_screen.setText("art_alb", shared->get(identity::keys::GlobalUsername_A));
        m_screen.setText("art_nam", shared->get(identity::keys::GlobalUsername2_A));
        m_screen.setText("art_id", shared->get(identity::keys::GlobalUsername3_A));
    }
    // Without an artist id the screen stays on "waiting".
    if (!m_screen.textOf("art_id").empty()) {
        m_screen.gotoAndStop("page");
    }
}

void MemberPageFrames::framePage() {
    auto* client = m_screen.provided<net::ServiceClient>();
    auto* store = m_screen.provided<identity::LocalStore>();
    // A missing store gives an empty credential and a missing client an empty link; the viewer is
    // shown in either case, with the way back to the parent.
    const std::string credential = store ? store->credential().text() : std::string();
    const std::string link =
        client ? identity::MemberLink::page(client->hosts(), credential, m_kind, m_screen.textOf("apnam"),
                                            m_screen.textOf("typp"))
               : std::string();
    m_viewer.show(link, [this] { m_screen.returnToParent(); });
}

} // namespace web
