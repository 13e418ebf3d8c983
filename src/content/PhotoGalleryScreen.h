#pragma once

#include "ads/AdPlacement.h"
#include "ads/DevicePosition.h"
#include "content/PhotoStrip.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace content {

// The artist's photo gallery, a section of the hub: frame 1 learns the app's name and the artist's id from
// the network host while its banner loads and the device position is followed; on "ready" frame 2 builds the
// photo strip from the artist's photo feed. Each photo's name shows with its photo, in the band above its
// picture. `bicc` leads back to the hub's menu (from frame 2 after taking the banner away).
class PhotoGalleryScreen : public stage::Clip {
public:
    static constexpr bool kReturnsToParent = true;

    static constexpr double kStep = 480;

    PhotoGalleryScreen();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

    const PhotoStrip* strip() const { return m_strip.get(); }

private:
    void frameIdentity();
    void frameStrip();

    ads::AdPlacement m_banner;
    ads::DevicePosition m_position;
    std::unique_ptr<PhotoStrip> m_strip;
};

} // namespace content
