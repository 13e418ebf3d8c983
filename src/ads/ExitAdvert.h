#pragma once

#include "ads/AdPlacement.h"

#include <functional>
#include <string>

namespace ads {

// The large advert shown when the fan leaves the app or goes to the photos page: a placement of the exit
// kind, asked for with the app kind as accessapp and Page "Exit", reported at its own click endpoint. What
// follows once it is shown (a countdown, or nothing) is the holding screen's business: begin() takes it.
class ExitAdvert {
public:
    // The placement's kind is always the exit kind, whatever the config says.
    ExitAdvert(stage::Clip& screen, AdPlacementConfig config);

    // accessApp is "Art" or "Alb"; the screen's `art_nam` is sent as artistname. The slot is `exit_advert`.
    static AdPlacementConfig config(std::string accessApp, std::string nameText);

    void begin(std::function<void()> onShown = {}) { m_placement.begin(std::move(onShown)); }
    void remove() { m_placement.remove(); }
    const AdPlacement& placement() const { return m_placement; }

private:
    AdPlacement m_placement;
};

} // namespace ads
