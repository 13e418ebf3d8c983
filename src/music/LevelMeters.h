#pragma once

namespace stage {
class Clip;
} // namespace stage

namespace music {

// The six level meter clips of the album track player and the radio (`eqBarLeft1` to `eqBarLeft3`,
// `eqBarRight1` to `eqBarRight3`), each a clip with one frame per level, frame 1 the lowest.
namespace LevelMeters {

inline constexpr int kFrames = 8;

// Shows each meter at the frame of its level: its peak times its own factor, rounded.
void show(stage::Clip& owner, double peakLeft, double peakRight);

} // namespace LevelMeters
} // namespace music
