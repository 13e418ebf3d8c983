#pragma once

namespace stage {
class ClipRegistry;
} // namespace stage

namespace music {

// Registers the parts that the players of every app body place by class: the track scrubber and the volume
// knob.
void registerSharedParts(stage::ClipRegistry& registry);

} // namespace music
