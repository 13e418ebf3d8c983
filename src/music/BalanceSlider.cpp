#include "music/BalanceSlider.h"

#include "platform/stage/Clip.h"

#include <algorithm>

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
    std::weak_ptr<stage::DisplayObject> weakKnob = knob->shared_from_this();
    std::weak_ptr<stage::DisplayObject> weakSlider = control->shared_from_this();
    knob->setOnPointerDown([weakKnob, weakSlider](stage::Point point) {
        auto grabbed = weakKnob.lock();
        auto track = weakSlider.lock();
        if (!grabbed || !track) {
            return;
        }
        const double x = std::clamp(point.x - track->globalPosition().x, 0.0, kTravel);
        grabbed->setPosition(x, 0);
        grabbed->startDrag({0, 0, kTravel, 0});
    });
    knob->setOnPointerUp([weakKnob](stage::Point) {
        if (auto grabbed = weakKnob.lock()) {
            grabbed->stopDrag();
        }
    });
}

double BalanceSlider::pan() {
    stage::Clip* control = slider();
    stage::DisplayObject* knob = control ? control->child("knob") : nullptr;
    return knob ? std::clamp(panAt(knob->x()), -1.0, 1.0) : 0.0;
}

} // namespace music
