#pragma once

#include "platform/stage/Layout.h"

#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace stage {

class Clip;

// One end of the frames a requirement holds on: a frame number, or a label its layout gives a frame.
struct FrameMark {
    FrameMark(int number) : frame(number) {}
    FrameMark(const char* name) : label(name) {}
    FrameMark(std::string name) : label(std::move(name)) {}

    int frame = 0; // used when label is empty
    std::string label;
};

// first..last inclusive, each end by number or label; one mark alone is that one frame. Code that moves by
// label names its frames the same way, so renumbering a layout leaves the class as it is.
struct FrameSpan {
    FrameSpan(FrameMark only) : first(only), last(std::move(only)) {}
    FrameSpan(FrameMark from, FrameMark to) : first(std::move(from)), last(std::move(to)) {}
    FrameSpan(FrameRange range) : first(range.first), last(range.last) {}

    FrameMark first;
    FrameMark last;
};

// A control a clip class looks up by name: its layout must place one of that kind on each of those frames.
struct ControlRequirement {
    std::string name;
    ControlKind kind;
    FrameSpan frames; // the frames on which the clip asks for it
};

// The requirements of several parts of a clip, in order.
std::vector<ControlRequirement>
joinRequirements(std::initializer_list<std::vector<ControlRequirement>> parts);

// Which class runs a clip placed in a layout. Classes register here explicitly (no static initialisers), so
// an app body lists exactly the clips it has.
class ClipRegistry {
public:
    using Factory = std::function<std::shared_ptr<Clip>()>;

    // T is default-constructible and has `static std::vector<ControlRequirement> requiredControls()`; a class
    // whose code moves to labels or sets up frames by label lists them in
    // `static std::vector<std::string> requiredLabels()`, and one that hands back to its parent with
    // Clip::returnToParent() says `static constexpr bool kReturnsToParent = true`.
    template <class T> void add(const std::string& className) {
        std::vector<std::string> labels;
        if constexpr (requires { T::requiredLabels(); }) {
            labels = T::requiredLabels();
        }
        bool returnsToParent = false;
        if constexpr (requires { T::kReturnsToParent; }) {
            returnsToParent = T::kReturnsToParent;
        }
        add(
            className, [] { return std::make_shared<T>(); }, T::requiredControls(), std::move(labels),
            returnsToParent);
    }
    void add(const std::string& className, Factory factory, std::vector<ControlRequirement> requirements,
             std::vector<std::string> labels = {}, bool returnsToParent = false);
    // T built from `variant` (a wall, a kind) for a class that serves several layouts, each under its own
    // name; T has `static std::vector<ControlRequirement> requiredControls(Variant)` and `requiredLabels()`.
    template <class T, class Variant> void addVariant(const std::string& className, Variant variant) {
        add(
            className, [variant] { return std::make_shared<T>(variant); }, T::requiredControls(variant),
            T::requiredLabels());
    }
    // A part of a clip that only its owner drives: a plain clip whose layout must hold what the owner reads.
    void addPart(const std::string& className, std::vector<ControlRequirement> requirements);

    bool contains(const std::string& className) const { return m_entries.count(className) != 0; }
    std::shared_ptr<Clip> create(const std::string& className) const;
    const std::vector<ControlRequirement>& requirements(const std::string& className) const;
    // The labels the class names in its code: its layout must give each of them.
    const std::vector<std::string>& requiredLabels(const std::string& className) const;
    // Whether every layout line that places the class must say where it returns to (`return-to=`).
    bool returnsToParent(const std::string& className) const;
    std::vector<std::string> classNames() const;

private:
    struct Entry {
        Factory factory;
        std::vector<ControlRequirement> requirements;
        std::vector<std::string> labels;
        bool returnsToParent = false;
    };
    std::map<std::string, Entry> m_entries;
};

} // namespace stage
