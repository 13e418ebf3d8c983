#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <vector>

namespace content {

// The app's info picture, which the app services host chooses for the artist; when the host has none the
// panel moves to its second frame and shows the fallback picture from another endpoint instead.
class ArtistInfoPanel : public stage::Clip {
public:
    ArtistInfoPanel();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    void frameInfo();
    void frameFallback();
    void showPicture(const char* holder, const std::string& path);
};

} // namespace content
