/*
 * Maps a knob's horizontal position to a volume and back, with 100 pixels standing for full
 * volume. setUp restores the stored position, then wires dragging and keys; key moves go through
 * setVolume, while a drag moves the knob directly and is stored on release. The knob's position is
 * the one record of the current volume, and volume() reads it and stretches the light bar to
 * match. The slider is looked up through the owner clip, and most methods do nothing when it is
 * absent.
 */
#include "music/VolumeSlider.h"

#include "platform/stage/Clip.h"
#include "platform/stage/SliderStop.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace music {
namespace {

struct KnobRange {
    double minX = 0;
    double maxX = 0;
};

// The knob is placed by its left edge, so its width is taken off the travel: a track at 0 of width
// 110 with a knob of 10 gives 0 to 100. The floor of 0 keeps maxX from falling below minX, which
// std::clamp requires.
KnobRange rangeOf(const stage::DisplayObject& knob, const stage::DisplayObject& track) {
    const double knobWidth = knob.localBounds().width;
    return {track.x(), track.x() + std::max(0.0, track.width() - knobWidth)};
}

} // namespace

std::vector<stage::ControlRequirement> VolumeSlider::sliderControls() {
    using stage::ControlKind;
    return {
        {"knob", ControlKind::Clip, {1, 1}},
        {"rect", ControlKind::Shape, {1, 1}},
        {"volumeLightBar", ControlKind::Shape, {1, 1}},
    };
}

stage::Clip* VolumeSlider::slider() {
    return m_slider.in(m_owner);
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
    // The stored position goes in first, so that volume(), called here for its effect on the light
    // bar, draws the bar for the restored knob.
    restoreKnob();
    volume();
    const KnobRange span = rangeOf(*knob, *track);
    // The zero height leaves the drag no vertical travel. The range is worked out once here, so a
    // later change of the track's size needs another setUp to reach the drag and key limits.
    const stage::Rect range{span.minX, 0, span.maxX - span.minX, 0};
    // The handlers are stored on the knob itself, so a shared pointer in them would keep the knob
    // alive in a cycle.
    std::weak_ptr<stage::DisplayObject> weakKnob = knob->shared_from_this();
    knob->setOnPointerDown([weakKnob, range](stage::Point) {
        if (auto grabbed = weakKnob.lock()) {
            grabbed->startDrag(range);
        }
    });
    knob->setOnPointerUp([this, weakKnob](stage::Point) {
        if (auto grabbed = weakKnob.lock()) {
            grabbed->stopDrag();
            keepKnob();
        }
    });
    // The keys move the knob as a drag does, and where they leave it is kept the same way.
    stage::SliderStop::Model model;
    model.label = "Volume";
    model.minimum = span.minX;
    model.maximum = [maxX = span.maxX] { return maxX; };
    model.step = kKeyStep;
    model.value = [weakKnob] {
        auto held = weakKnob.lock();
        return held ? held->x() : 0.0;
    };
    // The stop works in pixels and setVolume in 0 to 1: an x of 45 becomes 0.45 and is multiplied
    // back to 45 there.
    model.setValue = [this](double x) { setVolume(x / 100.0); };
    model.spoken = [](double x) { return std::to_string(static_cast<int>(std::lround(x))) + "%"; };
    control->setFocusStop(std::make_unique<stage::SliderStop>(std::move(model)));
}

// A knob at 73 gives 0.73. One at 120 still gives 1, though the light bar grows to 120, because
// the clamp applies to the result alone. Without a knob the volume is full, so a missing slider
// does not mute the song.
double VolumeSlider::volume() {
    stage::Clip* control = slider();
    stage::DisplayObject* knob = control ? m_knob.in(*control) : nullptr;
    if (!knob) {
        return 1;
    }
    const double distance = std::max(0.0, knob->x());
    if (stage::DisplayObject* light = m_lightBar.in(*control); light && light->width() != distance) {
        light->setSize(distance, light->height());
    }
    return std::clamp(distance / 100.0, 0.0, 1.0);
}

// The position is held to the track, so a short track may stop the knob below the volume asked
// for; the stored value is the position actually reached.
void VolumeSlider::setVolume(double volume) {
    stage::Clip* control = slider();
    stage::DisplayObject* knob = control ? control->child("knob") : nullptr;
    stage::DisplayObject* track = control ? control->child("rect") : nullptr;
    if (!knob || !track) {
        return;
    }
    const KnobRange span = rangeOf(*knob, *track);
    knob->setPosition(std::clamp(volume * 100.0, span.minX, span.maxX), knob->y());
    this->volume();
    keepKnob();
}

// Uses the knob and track without checking them, so it must be called after setUp has found both.
void VolumeSlider::restoreKnob() {
    if (m_storeKey.empty()) {
        return;
    }
    const std::optional<std::string> kept = m_owner.platform().plainStore.read(m_storeKey);
    int hundredths = 0;
    // Text that does not start with a number, or one too large for int, leaves the knob where the
    // layout put it. Anything after the leading digits is ignored.
    if (!kept || std::from_chars(kept->data(), kept->data() + kept->size(), hundredths).ec != std::errc{}) {
        return;
    }
    stage::Clip* control = slider();
    stage::DisplayObject* knob = control->child("knob");
    const KnobRange span = rangeOf(*knob, *control->child("rect"));
    knob->setPosition(std::clamp(static_cast<double>(hundredths), span.minX, span.maxX), knob->y());
}

// Stores whole pixels, so 72.6 is kept as 73 and a negative position as 0.
void VolumeSlider::keepKnob() {
    stage::Clip* control = slider();
    stage::DisplayObject* knob = control ? control->child("knob") : nullptr;
    if (m_storeKey.empty() || !knob) {
        return;
    }
    const auto hundredths = static_cast<int>(std::lround(std::max(0.0, knob->x())));
    m_owner.platform().plainStore.write(m_storeKey, std::to_string(hundredths));
}

} // namespace music
