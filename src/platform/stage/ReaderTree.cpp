/*
 * Presents the tree of display objects as a smaller tree for a reader: roles, names, ranges,
 * children and parents. The role decides the shape: an object whose role is None is passed over,
 * and its children move up to the nearest level that is kept. An object's focus stop is asked
 * before its kind, for the role as for the name. Nothing is stored, so each answer follows what
 * the objects hold at the time of the call.
 */
#include "platform/stage/ReaderTree.h"

#include "platform/stage/Clip.h"
#include "platform/stage/ControlKinds.h"
#include "platform/stage/Controls.h"
#include "platform/stage/CountdownGauge.h"
#include "platform/stage/ShownText.h"
#include "platform/stage/SliderStop.h"

#include <algorithm>
#include <cmath>

namespace stage {
namespace {

ReaderRole roleOfStop(const FocusStop& stop) {
    switch (stop.role()) {
    case StopRole::Button:
        return ReaderRole::Button;
    case StopRole::Slider:
        return ReaderRole::Slider;
    case StopRole::List:
    case StopRole::Strip:
        return ReaderRole::List;
    case StopRole::ScrolledText:
        return ReaderRole::ScrolledText;
    case StopRole::Progress:
        return ReaderRole::Progress;
    }
    return ReaderRole::None;
}

// The text of the object's clip that ends closest above it (or, below, starts closest under it), over the
// same columns: a field's caption, a picture's.
std::string captionNear(const DisplayObject& object, bool above) {
    constexpr double kFarthestGap = 30;
    const Clip* clip = object.parent();
    if (!clip) {
        return {};
    }
    const Rect at = object.globalBounds();
    std::string caption;
    // The comparison below is strict, so a gap of 30 is already too far, and of two texts equally
    // close the one listed first wins.
    double closest = kFarthestGap;
    for (const auto& child : clip->children()) {
        if (child->kind() != ControlKind::Text || !child->visible()) {
            continue;
        }
        const Rect text = child->globalBounds();
        const double gap = above ? at.y - (text.y + text.height) : text.y - (at.y + at.height);
        const bool sameColumns = text.x < at.x + at.width && at.x < text.x + text.width;
        // A caption may overlap the object by up to 2. For an object at y 300, a text at y 270
        // with height 24 has a gap of 6.
        if (sameColumns && gap >= -2 && gap < closest) {
            // The cast relies on the kind check at the top of the loop.
            const std::string& words = static_cast<const TextField&>(*child).text();
            if (!words.empty()) {
                caption = words;
                closest = gap;
            }
        }
    }
    return caption;
}

// "The app closes in 3 seconds": the captions above and below the number, around what is left.
std::string countdownName(const DisplayObject& object, const CountdownGauge& gauge) {
    const std::string left = std::to_string(gauge.secondsLeft());
    const std::string before = captionNear(object, true);
    const std::string after = captionNear(object, false);
    if (before.empty() && after.empty()) {
        return left + (gauge.secondsLeft() == 1 ? " second left" : " seconds left");
    }
    // An empty caption adds no stray space: with only "seconds" below, 3 left reads "3 seconds".
    std::string name = before.empty() ? left : before + " " + left;
    return after.empty() ? name : name + " " + after;
}

void collectReaderChildren(const DisplayObject& object, std::vector<DisplayObject*>& out) {
    for (const auto& child : childrenOf(object)) {
        // Skipping a hidden child or a mask skips everything under it too.
        if (!child->visible() || child->isMask()) {
            continue;
        }
        if (readerRole(*child) != ReaderRole::None) {
            out.push_back(child.get());
        } else {
            // A child with no role gives its place to its own children, in order. One with a role
            // is added without being entered.
            collectReaderChildren(*child, out);
        }
    }
}

} // namespace

ReaderRole readerRole(const DisplayObject& object) {
    const FocusStop* stop = object.focusStop();
    // A scrolled text counts as a stop only while it takes focus; otherwise its kind decides, as
    // for any other object.
    if (stop && (stop->role() != StopRole::ScrolledText || stop->takesFocus())) {
        return roleOfStop(*stop);
    }
    switch (object.kind()) {
    case ControlKind::Button:
        return ReaderRole::Button;
    case ControlKind::Input:
        return static_cast<const InputField&>(object).isPassword() ? ReaderRole::PasswordEntry
                                                                   : ReaderRole::Entry;
    case ControlKind::Text:
        // An empty text has no role, so it drops out of the tree until it has words.
        return static_cast<const TextField&>(object).text().empty() ? ReaderRole::None : ReaderRole::Text;
    case ControlKind::Picture:
        // The click handler is checked first, so a picture that can be pressed has a role even
        // before it has loaded.
        if (object.hasClickHandler()) {
            return ReaderRole::Link;
        }
        return static_cast<const PictureHolder&>(object).isLoaded() ? ReaderRole::Picture : ReaderRole::None;
    default:
        return ReaderRole::None;
    }
}

std::string readerName(const DisplayObject& object) {
    if (!object.readerLabel().empty()) {
        return object.readerLabel();
    }
    if (const FocusStop* stop = object.focusStop()) {
        // The gauge comes before the general label, because its name is built from the captions
        // around it and the seconds left.
        if (const auto* gauge = dynamic_cast<const CountdownGauge*>(stop)) {
            return countdownName(object, *gauge);
        }
        // An empty label falls through to the name the object's kind gives.
        if (std::string label = stop->label(); !label.empty()) {
            return label;
        }
    }
    switch (object.kind()) {
    case ControlKind::Button:
        return static_cast<const Button&>(object).label();
    case ControlKind::Input:
        // An input is named by the caption above it, a picture by the one below.
        return captionNear(object, true);
    case ControlKind::Text:
        return static_cast<const TextField&>(object).text();
    case ControlKind::Picture: {
        std::string caption = captionNear(object, false);
        if (caption.empty()) {
            caption = object.hasClickHandler() ? "Picture, opens on a press" : "Picture";
        }
        return caption;
    }
    default:
        return shownText(object);
    }
}

std::optional<ReaderRange> readerRange(const DisplayObject& object) {
    const FocusStop* stop = object.focusStop();
    // With no focus stop both casts give null, and the object has no range.
    if (const auto* slider = dynamic_cast<const SliderStop*>(stop)) {
        // All four numbers are divided by the same unit, which must not be zero: with a unit of
        // 1000, a value of 5000 reads as 5.
        const double unit = slider->readerUnit();
        return ReaderRange{slider->value() / unit, slider->minimum() / unit, slider->maximum() / unit,
                           slider->step() / unit, true};
    }
    if (const auto* gauge = dynamic_cast<const CountdownGauge*>(stop)) {
        return ReaderRange{double(gauge->secondsLeft()), 0, double(gauge->spanSeconds()), 1, false};
    }
    return std::nullopt;
}

std::vector<DisplayObject*> readerChildren(const DisplayObject& object) {
    std::vector<DisplayObject*> out;
    // An object with a role is a leaf here, so what it contains is not listed. The exception is an
    // object with no parent, which is always walked.
    if (object.parent() && readerRole(object) != ReaderRole::None) {
        return out;
    }
    collectReaderChildren(object, out);
    return out;
}

DisplayObject* readerParent(const DisplayObject& object) {
    // Ancestors with no role are passed over, as on the way down; nullptr means that none above
    // has one.
    for (Clip* up = object.parent(); up; up = up->parent()) {
        if (readerRole(*up) != ReaderRole::None) {
            return up;
        }
    }
    return nullptr;
}

} // namespace stage
