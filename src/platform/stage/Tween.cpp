/*
 * Moves a number between two values along an easing curve, and builds a rectangle move on top of
 * that. A start subscribes to the stage's frame tick; each frame turns the elapsed share of the
 * duration into an eased value, until the share reaches 1 and complete() ends the run.
 */
#include "platform/stage/Tween.h"

#include "platform/stage/DisplayObject.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace stage {

double eased(Easing easing, double t) {
    t = std::clamp(t, 0.0, 1.0);
    switch (easing) {
    case Easing::Linear:
        return t;
    case Easing::QuadInOut:
        // Two mirrored halves meet at 0.5: t = 0.25 gives 2 * 0.0625 = 0.125, and t = 0.75 gives 1
        // - 0.25 / 2 = 0.875.
        return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
    case Easing::CubicInOut:
        return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2;
    case Easing::QuadOut:
        return 1 - (1 - t) * (1 - t);
    case Easing::CubicOut:
        return 1 - std::pow(1 - t, 3);
    case Easing::QuintOut:
        return 1 - std::pow(1 - t, 5);
    }
    return t;
}

void Tween::start(Stage& stage, TweenOptions options) {
    m_tick.reset();
    m_options = std::move(options);
    m_value = m_options.from;
    m_running = true;
    m_startMs = stage.monotonicMs();
    if (m_options.durationMs <= 0) {
        complete();
        return;
    }
    m_tick = stage.subscribeFrameTick([this](const FrameTime& time) { stepAt(time.nowMs); });
}

void Tween::stop() {
    m_running = false;
    m_tick.reset();
}

void Tween::finish() {
    if (m_running) {
        complete();
    }
}

void Tween::stepAt(std::int64_t nowMs) {
    // With Linear from 0 to 200 over 400 ms, a frame 100 ms after the start has t = 0.25 and value
    // 50.
    const double t = static_cast<double>(nowMs - m_startMs) / m_options.durationMs;
    if (t >= 1) {
        complete();
        return;
    }
    m_value = m_options.from + (m_options.to - m_options.from) * eased(m_options.easing, t);
    if (m_options.onStep) {
        // A copy is called because the callback may restart this tween, which replaces m_options
        // during the call.
        auto onStep = m_options.onStep;
        onStep(m_value);
    }
}

void Tween::complete() {
    m_running = false;
    m_tick.reset();
    m_value = m_options.to;
    // The callbacks may start this tween again or destroy its owner: they run on copies, last.
    auto onStep = m_options.onStep;
    auto onDone = m_options.onDone;
    if (onStep) {
        onStep(m_value);
    }
    if (onDone) {
        onDone();
    }
}

void RectTween::start(DisplayObject& object, Rect from, Rect to, double durationMs, Easing easing,
                      std::function<void()> onDone) {
    // Held weakly, so the tween does not keep the object alive; steps after its destruction do
    // nothing.
    std::weak_ptr<DisplayObject> weak = object.weak_from_this();
    auto place = [weak, from, to](double f) {
        auto target = weak.lock();
        if (!target) {
            return;
        }
        auto mix = [f](double a, double b) { return a + (b - a) * f; };
        target->setPosition(mix(from.x, to.x), mix(from.y, to.y));
        target->setSize(mix(from.width, to.width), mix(from.height, to.height));
    };
    place(0);
    if (!object.stage()) {
        place(1);
        return;
    }
    m_tween.start(*object.stage(), TweenOptions{0, 1, durationMs, easing, place, std::move(onDone)});
}

} // namespace stage
