#pragma once

#include "platform/stage/Geometry.h"
#include "platform/stage/Stage.h"

#include <functional>

namespace stage {

class DisplayObject;

// How a tween's progress (0 to 1 in time) maps to progress in value.
enum class Easing {
    Linear,
    QuadInOut,
    CubicInOut,
    QuadOut,
    CubicOut,
    QuintOut, // 1 - (1 - t)^5: fast, then a long, gentle arrival; the throw of a flicked list
};

// The eased progress for t in 0..1 (t outside is clamped).
double eased(Easing easing, double t);

struct TweenOptions {
    double from = 0;
    double to = 1;
    double durationMs = 0;
    Easing easing = Easing::Linear;
    // Called with the value on every frame the tween runs, the last time with `to` exactly.
    std::function<void(double value)> onStep;
    // Called once when the tween reached `to` (not when it was stopped).
    std::function<void()> onDone;
};

// One value moving from `from` to `to` over a duration on the stage's frame clock: time is read from the
// monotonic clock at each frame, so a slow frame makes the tween jump, never lag. The value reaches `to` on
// the first frame at or after the duration. A tween owned by a clip's component stops with it: destroying or
// restarting the tween ends the one under way without calling onDone.
//
// The handle is neither copied nor moved: its frame tick points at it.
class Tween {
public:
    Tween() = default;
    ~Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    // Starts (or restarts) the tween now; a duration of 0 or less steps to `to` and is done at once.
    void start(Stage& stage, TweenOptions options);
    // Ends the tween where it stands, without onDone.
    void stop();
    // Jumps to the end: steps to `to` and calls onDone, if it was running.
    void finish();
    bool isRunning() const { return m_running; }
    // The value of the latest step (from, before the first frame).
    double value() const { return m_value; }
    double target() const { return m_options.to; }

private:
    void stepAt(std::int64_t nowMs);
    void complete();

    TweenOptions m_options;
    std::int64_t m_startMs = 0;
    double m_value = 0;
    bool m_running = false;
    FrameTick m_tick;
};

// Moves and resizes an object from one rectangle (in its parent's coordinates) to another.
class RectTween {
public:
    void start(DisplayObject& object, Rect from, Rect to, double durationMs, Easing easing,
               std::function<void()> onDone = {});
    void stop() { m_tween.stop(); }
    void finish() { m_tween.finish(); }
    bool isRunning() const { return m_tween.isRunning(); }

private:
    Tween m_tween;
};

} // namespace stage
