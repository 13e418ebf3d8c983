#pragma once

#include "platform/stage/NamedControl.h"

#include <array>

namespace stage {
class Clip;
} // namespace stage

namespace music {

// The six level meter clips of the album track player and the radio (`eqBarLeft1` to `eqBarLeft3`,
// `eqBarRight1` to `eqBarRight3`), each a clip with one frame per level, frame 1 the lowest.
class LevelMeters {
public:
    static constexpr int kFrames = 8;

    LevelMeters();

    // Shows each meter at the frame of its level: its peak times its own factor, rounded.
    void show(stage::Clip& owner, double peakLeft, double peakRight);

private:
    struct Meter {
        stage::NamedControl<stage::Clip> clip;
        bool left;
        double factor;
    };
    std::array<Meter, 6> m_meters;
};

} // namespace music
