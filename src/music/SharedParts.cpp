/*
 * Pairs two part names with the control lists that PlayerCore and VolumeSlider supply, and stores
 * both in the given registry.
 */
#include "music/SharedParts.h"

#include "music/PlayerCore.h"
#include "music/VolumeSlider.h"
#include "platform/stage/ClipRegistry.h"

namespace music {

void registerSharedParts(stage::ClipRegistry& registry) {
    registry.addPart("TrackScrubber", PlayerCore::scrubberControls());
    registry.addPart("VolumeControl", VolumeSlider::sliderControls());
}

} // namespace music
