#pragma once

#include "ads/AdPlacement.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <vector>

namespace ads {

// The banner advert of the artist app's video pages. Shown, it takes the artist id the hub menu last copied,
// asks for its advert with that id as artistname, then asks the company host for its position.
class VideoBanner : public stage::Clip {
public:
    VideoBanner();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    void frame1();

    AdPlacement m_advert;
};

} // namespace ads
