#include "platform/stage/Layout.h"

namespace stage {

const char* controlKindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::Text:
        return "text";
    case ControlKind::Input:
        return "input";
    case ControlKind::Button:
        return "button";
    case ControlKind::Picture:
        return "picture";
    case ControlKind::Clip:
        return "clip";
    case ControlKind::Shape:
        return "shape";
    case ControlKind::List:
        return "list";
    case ControlKind::ScrollBar:
        return "scrollbar";
    case ControlKind::Video:
        return "video";
    }
    return "?";
}

std::string PlacedControl::property(const std::string& key, const std::string& fallback) const {
    auto it = properties.find(key);
    return it == properties.end() ? fallback : it->second;
}

std::optional<int> ClipLayout::frameOfLabel(const std::string& label) const {
    auto it = labels.find(label);
    if (it == labels.end()) {
        return std::nullopt;
    }
    return it->second;
}

std::string ClipLayout::labelOfFrame(int frame) const {
    for (const auto& [label, labelled] : labels) {
        if (labelled == frame) {
            return label;
        }
    }
    return {};
}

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
