/*
 * Turns the x of a knob on a slider clip into a pan and keeps no number of its own: pointer drags,
 * the focus stop and pan() all work on the knob's position. setUp() has to run once the slider is
 * on show, since it attaches its handlers to the knob it finds at that moment.
 */
#include "music/BalanceSlider.h"

#include "platform/stage/Clip.h"
#include "platform/stage/SliderStop.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace music {

std::vector<stage::ControlRequirement> BalanceSlider::sliderControls() {
    return {{"knob", stage::ControlKind::Clip, {1, 1}}};
}

stage::Clip* BalanceSlider::slider() {
    return m_owner.clip("panSlider");
}

void BalanceSlider::setUp() {
    stage::Clip* control = slider();
    stage::DisplayObject* knob = control ? control->child("knob") : nullptr;
    if (!knob) {
        return;
    }
    // The handlers hold weak pointers, so they neither keep the clips alive nor touch one that has
    // gone.
    std::weak_ptr<stage::DisplayObject> weakKnob = knob->shared_from_this();
    std::weak_ptr<stage::DisplayObject> weakSlider = control->shared_from_this();
    knob->setOnPointerDown([weakKnob, weakSlider](stage::Point point) {
        auto grabbed = weakKnob.lock();
        auto track = weakSlider.lock();
        if (!grabbed || !track) {
            return;
        }
        // With the slider at global x 300, a press at 340 puts the knob at 40 and a press at 520
        // puts it at 200, the end of the travel.
        const double x = std::clamp(point.x - track->globalPosition().x, 0.0, kTravel);
        grabbed->setPosition(x, 0);
        grabbed->startDrag({0, 0, kTravel, 0});
    });
    knob->setOnPointerUp([weakKnob](stage::Point) {
        if (auto grabbed = weakKnob.lock()) {
            grabbed->stopDrag();
        }
    });
    stage::SliderStop::Model model;
    model.label = "Balance";
    model.maximum = [] { return kTravel; };
    model.step = kKeyStep;
    model.value = [weakKnob] {
        auto held = weakKnob.lock();
        return held ? held->x() : kTravel / 2;
    };
    model.setValue = [weakKnob](double x) {
        if (auto held = weakKnob.lock()) {
            held->setPosition(x, 0);
        }
    };
    model.spoken = [](double x) { return spokenBalance(panAt(x)); };
    control->setFocusStop(std::make_unique<stage::SliderStop>(std::move(model)));
}

std::string BalanceSlider::spokenBalance(double pan) {
    // A knob at 60 has a pan of -0.4 and reads "40% left"; less than half a percent to either side
    // reads as centre.
    const int percent = static_cast<int>(std::lround(std::abs(pan) * 100));
    if (percent == 0) {
        return "centre";
    }
    return std::to_string(percent) + (pan < 0 ? "% left" : "% right");
}

// Without a knob the pan is 0, the centre.
double BalanceSlider::pan() {
    stage::Clip* control = slider();
    stage::DisplayObject* knob = control ? control->child("knob") : nullptr;
    return knob ? std::clamp(panAt(knob->x()), -1.0, 1.0) : 0.0;
}

} // namespace music
