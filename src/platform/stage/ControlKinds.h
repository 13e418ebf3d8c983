#pragma once

// The one table of control kinds. A kind is everything the stage knows about one sort of placed control:
// the layout words that place it, the keys and flags a layout line may give it, how a placement becomes an
// object, what it holds, whether it takes focus and shows anything, and what automation reads of it. Drawing
// lives with the platform, in a table keyed by the same kinds (in src/qt/StageRenderer.cpp). To add a kind:
// a value in ControlKind, a class with `static constexpr ControlKind kKind`, a row in ControlKinds.cpp and a
// painter there. Both tables are checked against the enum's order by the build.

#include "platform/stage/DisplayObject.h"
#include "platform/stage/Layout.h"

#include <concepts>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace stage {

// A C++ type the stage can find by name on a frame: a display object that says which kind it is.
template <class T>
concept StageControl = std::derived_from<T, DisplayObject> && requires {
    { T::kKind } -> std::convertible_to<ControlKind>;
};

// One field of what automation reports about an object, besides its name, path, kind and bounds.
using AutomationValue = std::variant<bool, double, std::string, std::vector<std::string>>;
using AutomationFields = std::vector<std::pair<std::string, AutomationValue>>;

// A word that starts a layout line placing this kind, and what the word itself implies.
struct LayoutWord {
    std::string_view word;
    std::string_view impliedFlag; // set on the placement as if written, or empty
    Art::Shape shape = Art::Shape::Rect;
    std::string_view requiredKey;   // a key the line must give, or empty
    std::string_view requiredValue; // what its value is, for the message when it is missing
};

// What an object holds, drawn over it in this order.
using HeldObjects = std::span<const std::shared_ptr<DisplayObject>>;

struct ControlKindRow {
    ControlKind kind;
    std::string_view name; // in messages and on automation paths
    std::span<const LayoutWord> words;
    // Whether the common keys of drawn controls apply (at, size, style, art, mask, hidden); a kind that is
    // never drawn takes only frames and its own keys, and never shows.
    bool drawn = true;
    std::span<const std::string_view> keys = {};  // key=value pairs of this kind, beyond the common ones
    std::span<const std::string_view> flags = {}; // bare words of this kind
    // The object for a placement; null when it cannot be made (the reason is logged through owner).
    std::shared_ptr<DisplayObject> (*create)(const PlacedControl&, Clip& owner) = nullptr;
    // What automation reads of an object of this kind.
    void (*describe)(const DisplayObject&, AutomationFields&) = nullptr;
    // What the object holds as a clip holds its children (a video holds its control bar); null for a kind
    // that holds nothing. Hit-testing, the focus walk, key handlers, back controls, the areas drawn over a
    // native view and automation's tree all look inside through this one rule.
    HeldObjects (*children)(const DisplayObject&) = nullptr;
    // Whether a tap on the object's own area reaches it, beside taps on what it holds. A clip's area is only
    // that of its children: a tap between them goes through.
    bool tappedOnItsArea = true;
    // Whether keyboard focus may rest on the object now; null for a kind that never takes it. An object's
    // focus stop, when it has one, decides instead (a list with rows, a clip a component made a slider).
    bool (*takesFocus)(const DisplayObject&) = nullptr;
    // Whether the object shows something of its own beside its art (a text, a label, a loaded picture);
    // null for a kind that shows only its art.
    bool (*showsContent)(const DisplayObject&) = nullptr;
};

// The row of a kind; every kind has one.
const ControlKindRow& kindRow(ControlKind kind);
// The row and word a layout word names, or null.
const ControlKindRow* kindOfWord(std::string_view word, const LayoutWord** matched = nullptr);
// Keys every placement may give, and the keys and flags every drawn placement may give.
bool isCommonKey(std::string_view key, bool drawn);
bool isCommonFlag(std::string_view flag, bool drawn);

// The object a placement describes, with its name, geometry, art and style applied.
std::shared_ptr<DisplayObject> createControl(const PlacedControl& placed, Clip& owner);
AutomationFields describeControl(const DisplayObject& object);

// The rules every object follows by its kind's row.
HeldObjects childrenOf(const DisplayObject& object);
bool holdsChildren(const DisplayObject& object);
bool tappedOnItsArea(const DisplayObject& object);
bool takesFocus(const DisplayObject& object);
// Whether anything of the object shows where it lies: it is drawn, not transparent, and has art or content.
bool drawsSomething(const DisplayObject& object);

} // namespace stage
