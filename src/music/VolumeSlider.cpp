#include "music/VolumeSlider.h"

#include "platform/stage/Clip.h"

#include <algorithm>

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
