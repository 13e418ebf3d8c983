#pragma once

#include "content/PhotoStrip.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <memory>
#include <string>
#include <vector>

namespace content {

// The album's photos, on the photos view of the album player panel: a photo strip over the window its
// layout marks with `strip_window`, filled from the album photo feed. It has no controls of its own.
// Frame 1 takes the album's identity from the shared values and goes on to frame 2 ("strip"), which builds
// a new strip and fetches the feed afresh.
class AlbumPhotosScreen : public stage::Clip {
public:
    // Between the tops of two photos.
    static constexpr double kStep = 290;

    AlbumPhotosScreen();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

    // The strip of the current visit, or nullptr before frame 2.
    const PhotoStrip* strip() const { return m_strip.get(); }

private:
    void frameIdentity();
    void frameStrip();

    std::unique_ptr<PhotoStrip> m_strip;
};

} // namespace content
