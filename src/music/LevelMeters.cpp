#include "music/LevelMeters.h"

#include "music/PlayerMath.h"
#include "platform/stage/Clip.h"

#include <algorithm>

namespace music::LevelMeters {
namespace {

struct Meter {
    const char* name;
    bool left;
    double factor;
};

// The factors differ so that the three bars of a side never move as one.
constexpr Meter kMeters[] = {
    {"eqBarLeft1", true, 8},   {"eqBarRight1", false, 7}, {"eqBarLeft2", true, 6},
    {"eqBarRight2", false, 6}, {"eqBarLeft3", true, 7},   {"eqBarRight3", false, 8},
};

} // namespace

void show(stage::Clip& owner, double peakLeft, double peakRight) {
    for (const Meter& meter : kMeters) {
        stage::Clip* clip = owner.clip(meter.name);
        if (!clip) {
            continue;
        }
        const int level = player_math::meterLevel(meter.left ? peakLeft : peakRight, meter.factor);
        const int frame = std::clamp(level, 1, std::max(1, clip->totalFrames()));
        if (clip->currentFrame() != frame) {
            clip->gotoAndStop(frame);
        }
    }
}

} // namespace music::LevelMeters
