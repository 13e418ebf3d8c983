/*
 * Moves each meter clip to the frame for the peak of its side; a clip the owner does not have is
 * passed over and the others still move.
 */
#include "music/LevelMeters.h"

#include "music/PlayerMath.h"
#include "platform/stage/Clip.h"

#include <algorithm>

namespace music {

// The factors differ so that the three bars of a side never move as one.
LevelMeters::LevelMeters()
    : m_meters{{
          {stage::NamedControl<stage::Clip>("eqBarLeft1"), true, 8},
          {stage::NamedControl<stage::Clip>("eqBarRight1"), false, 7},
          {stage::NamedControl<stage::Clip>("eqBarLeft2"), true, 6},
          {stage::NamedControl<stage::Clip>("eqBarRight2"), false, 6},
          {stage::NamedControl<stage::Clip>("eqBarLeft3"), true, 7},
          {stage::NamedControl<stage::Clip>("eqBarRight3"), false, 8},
      }} {}

void LevelMeters::show(stage::Clip& owner, double peakLeft, double peakRight) {
    for (Meter& meter : m_meters) {
        stage::Clip* clip = meter.clip.in(owner);
        if (!clip) {
            continue;
        }
        const int level = player_math::meterLevel(meter.left ? peakLeft : peakRight, meter.factor);
        // A peak of 0 gives level 0, which still needs frame 1, and a level past the last frame
        // stops there. The inner max keeps the upper bound from falling below 1, which std::clamp
        // does not allow.
        const int frame = std::clamp(level, 1, std::max(1, clip->totalFrames()));
        if (clip->currentFrame() != frame) {
            clip->gotoAndStop(frame);
        }
    }
}

} // namespace music
