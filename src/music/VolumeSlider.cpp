#include "music/VolumeSlider.h"

#include "platform/stage/Clip.h"
#include "platform/stage/SliderStop.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace music {

std::vector<stage::ControlRequirement> VolumeSlider::sliderControls() {
    using stage::ControlKind;
    return {
        {"knob", ControlKind::Clip, {1, 1}},
        {"rect", ControlKind::Shape, {1, 1}},
        {"volumeLightBar", ControlKind::Shape, {1, 1}},
    };
}

stage::Clip* VolumeSlider::slider() {
    return m_owner.clip("volumeSlider");
}

void VolumeSlider::setUp() {
    stage::Clip* control = slider();
    if (!control) {
        return;
    }
    stage::DisplayObject* knob = control->child("knob");
    stage::DisplayObject* track = control->child("rect");
    if (!knob || !track) {
        return;
    }
    volume();
    const double knobWidth = knob->localBounds().width;
    const stage::Rect range{track->x(), 0, std::max(0.0, track->width() - knobWidth), 0};
    std::weak_ptr<stage::DisplayObject> weakKnob = knob->shared_from_this();
    knob->setOnPointerDown([weakKnob, range](stage::Point) {
        if (auto grabbed = weakKnob.lock()) {
            grabbed->startDrag(range);
        }
    });
    knob->setOnPointerUp([weakKnob](stage::Point) {
        if (auto grabbed = weakKnob.lock()) {
            grabbed->stopDrag();
        }
    });
    // The keys move the knob as a drag does; the volume follows the knob as it does after a drag.
    stage::SliderStop::Model model;
    model.label = "Volume";
    model.maximum = [travel = range.width] { return travel; };
    model.step = kKeyStep;
    model.value = [weakKnob] {
        auto held = weakKnob.lock();
        return held ? held->x() : 0.0;
    };
    std::weak_ptr<stage::DisplayObject> weakLight =
        control->child("volumeLightBar") ? control->child("volumeLightBar")->shared_from_this() : nullptr;
    model.setValue = [weakKnob, weakLight](double x) {
        if (auto held = weakKnob.lock()) {
            held->setPosition(x, held->y());
        }
        if (auto light = weakLight.lock()) {
            light->setSize(x, light->height());
        }
    };
    model.spoken = [](double x) { return std::to_string(static_cast<int>(std::lround(x))) + "%"; };
    control->setFocusStop(std::make_unique<stage::SliderStop>(std::move(model)));
}

double VolumeSlider::volume() {
    stage::Clip* control = slider();
    stage::DisplayObject* knob = control ? control->child("knob") : nullptr;
    if (!knob) {
        return 1;
    }
    const double distance = std::max(0.0, knob->x());
    if (stage::DisplayObject* light = control->child("volumeLightBar"); light && light->width() != distance) {
        light->setSize(distance, light->height());
    }
    return std::clamp(distance / 100.0, 0.0, 1.0);
}

} // namespace music
