/*
 * Answers questions about parsed layout data by searching its maps and lists on each call; nothing
 * is cached, so results follow the fields as they stand.
 */
#include "platform/stage/Layout.h"

#include "platform/stage/ControlKinds.h"

#include <cstdlib>

namespace stage {

const char* controlKindName(ControlKind kind) {
    return kindRow(kind).name.data();
}

std::string PlacedControl::property(const std::string& key, const std::string& fallback) const {
    auto it = properties.find(key);
    return it == properties.end() ? fallback : it->second;
}

double PlacedControl::rowHeight() const {
    auto it = properties.find("row-height");
    return it == properties.end() ? kDefaultRowHeight : std::atof(it->second.c_str());
}

std::optional<int> ClipLayout::frameOfLabel(const std::string& label) const {
    auto it = labels.find(label);
    if (it == labels.end()) {
        return std::nullopt;
    }
    return it->second;
}

// The map iterates in key order, so where labels share a frame the alphabetically first wins:
// "intro" before "start". A frame without a label gives an empty string.
std::string ClipLayout::labelOfFrame(int frame) const {
    for (const auto& [label, labelled] : labels) {
        if (labelled == frame) {
            return label;
        }
    }
    return {};
}

// The pointers lead into controls and hold only while that vector is unchanged.
std::vector<const PlacedControl*> ClipLayout::placementsNamed(const std::string& name) const {
    std::vector<const PlacedControl*> found;
    for (const auto& control : controls) {
        if (control.name == name) {
            found.push_back(&control);
        }
    }
    return found;
}

} // namespace stage
