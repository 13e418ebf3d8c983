/*
 * Hooks its work to the clip's first frame in the constructor; the controls required for that
 * frame are the texts and the picture its advert and position request work with.
 */
#include "ads/VideoBanner.h"

#include "ads/AdPlacementRows.h"
#include "ads/HostPosition.h"
#include "identity/SharedValues.h"

namespace ads {

VideoBanner::VideoBanner() : m_advert(*this, rows::videoBanner()) {
    onFrame(1, [this] { frame1(); });
}

std::vector<stage::ControlRequirement> VideoBanner::requiredControls() {
    using stage::ControlKind;
    return {
        {"art_id", ControlKind::Value, {1, 1}},   {"lat", ControlKind::Value, {1, 1}},
        {"lon", ControlKind::Value, {1, 1}},      {"adtext", ControlKind::Value, {1, 1}},
        {"advert", ControlKind::Picture, {1, 1}},
    };
}

void VideoBanner::frame1() {
    stop();
    // This has to come before m_advert.begin(), because the videoBanner row takes artistname from
    // art_id. Without shared values the advert still begins, with art_id left as it was.
    if (auto* shared = provided<identity::SharedValues>()) {
        setText("art_id", shared->get(identity::keys::GlobalUsername3_A));
    } else {
        log("VideoBanner: no shared values to read the artist id from");
    }
    m_advert.begin();
    HostPosition::ask(*this);
}

} // namespace ads
