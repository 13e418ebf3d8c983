/*
 * Gathers texts depth first, an object's own before those of what it holds, and skips a hidden
 * object or a mask together with everything under it.
 */
#include "platform/stage/ShownText.h"

#include "platform/stage/ControlKinds.h"
#include "platform/stage/Controls.h"

namespace stage {
namespace {

void collectText(const DisplayObject& object, std::string& out) {
    if (!object.visible() || object.isMask()) {
        return;
    }
    std::string own;
    if (object.kind() == ControlKind::Text) {
        own = static_cast<const TextField&>(object).text();
    } else if (object.kind() == ControlKind::Button) {
        own = static_cast<const Button&>(object).label();
    }
    if (!own.empty()) {
        // The separator goes only between two texts: "Play" and then "3:20" give "Play, 3:20".
        out += out.empty() ? own : ", " + own;
    }
    for (const auto& child : childrenOf(object)) {
        collectText(*child, out);
    }
}

} // namespace

std::string shownText(const DisplayObject& object) {
    std::string out;
    collectText(object, out);
    return out;
}

} // namespace stage
