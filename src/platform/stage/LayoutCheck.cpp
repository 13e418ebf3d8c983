/*
 * Compares what registered clip classes ask of their layouts with what the layouts place, and
 * collects each mismatch as a message instead of stopping. Two checks do the work: checkContract()
 * goes from a class's code to its layout, and checkPlacements() from a layout to the classes,
 * styles and labels it names. checkLayouts() runs both over everything after parsing it all, while
 * checkLayoutsOf() runs them over a given set, such as the one classesOnFirstFrame() gathers.
 * Looking up a layout may parse it and add to the library's errors, so the moment at which those
 * errors are read matters.
 */
#include "platform/stage/LayoutCheck.h"

#include "platform/stage/ScrollView.h"

#include <algorithm>
#include <optional>
#include <sstream>

namespace stage {
namespace {

// The name comes last and in quotes, so each caller words its text to lead up to it: "layout lacks
// the control" gives "clip Hub frame 2: layout lacks the control 'lat'".
std::string problem(const std::string& clip, int frame, const std::string& name, const std::string& what) {
    std::ostringstream out;
    out << "clip " << clip << " frame " << frame << ": " << what << " '" << name << "'";
    return out.str();
}

// The frame a mark names in this layout, or nullopt (reported) when the layout lacks the label.
std::optional<int> frameOf(const ClipLayout& layout, const FrameMark& mark, const std::string& name,
                           std::vector<std::string>& out) {
    // A mark without a label is a plain frame number. It is passed on unchecked here;
    // checkRequirement() compares the end of the span with the frame count.
    if (mark.label.empty()) {
        return mark.frame;
    }
    if (auto frame = layout.frameOfLabel(mark.label)) {
        return frame;
    }
    std::ostringstream line;
    line << layout.source << " line " << layout.line << ": clip " << layout.className << " lacks the label '"
         << mark.label << "' on which its code needs '" << name << "'";
    out.push_back(line.str());
    return std::nullopt;
}

// Resolves both ends of the span, then looks for the control on each frame between them. It
// returns at the first problem, so a control absent from frames 3 to 9 gives one message, for
// frame 3, and not seven.
void checkRequirement(const ClipLayout& layout, const ControlRequirement& need,
                      std::vector<std::string>& out) {
    const FrameSpan& span = need.frames;
    const auto first = frameOf(layout, span.first, need.name, out);
    if (!first) {
        return;
    }
    // A span whose ends are the same mark is resolved once; otherwise a missing label would be
    // reported twice.
    const bool oneMark = span.last.label == span.first.label && span.last.frame == span.first.frame;
    const auto last = oneMark ? first : frameOf(layout, span.last, need.name, out);
    if (!last) {
        return;
    }
    // This comes before the walk over the frames, so a layout that is too short is reported as
    // such and not as lacking the control.
    if (*last > layout.frameCount) {
        out.push_back(problem(layout.className, *last, need.name, "layout lacks the frame for"));
        return;
    }
    auto placements = layout.placementsNamed(need.name);
    // Several placements may cover the span together: with 2..5 asked for, placements on 1..3 and
    // 4..6 satisfy it, provided each is of the right kind.
    for (int frame = *first; frame <= *last; ++frame) {
        const PlacedControl* onFrame = nullptr;
        // There is no break, so if placements overlap on a frame, the last in layout order is the
        // one whose kind is compared.
        for (const auto* p : placements) {
            if (p->frames.contains(frame)) {
                onFrame = p;
            }
        }
        if (!onFrame) {
            out.push_back(problem(layout.className, frame, need.name, "layout lacks the control"));
            return;
        }
        if (onFrame->kind != need.kind) {
            out.push_back(problem(layout.className, frame, need.name,
                                  std::string("layout places a ") + controlKindName(onFrame->kind) +
                                      " where the clip needs a " + controlKindName(need.kind) + " named"));
            return;
        }
    }
}

// Unlike checkRequirement(), this goes on after a miss, so each missing label gets its own
// message.
void checkLabels(const ClipLayout& layout, const std::vector<std::string>& labels,
                 std::vector<std::string>& out) {
    for (const auto& label : labels) {
        if (!layout.frameOfLabel(label)) {
            std::ostringstream line;
            line << layout.source << " line " << layout.line << ": clip " << layout.className
                 << " lacks the label '" << label << "' that its code names";
            out.push_back(line.str());
        }
    }
}

// A clip that hands back to its parent is told where, and the parent has that label.
void checkReturn(const ClipLayout& layout, const PlacedControl& control, bool returnsToParent,
                 std::vector<std::string>& out) {
    // The label is looked up in the layout that places the control, since that is the parent to
    // return to. A return-to is checked whenever it is given, even for a class that doesn't hand
    // back; leaving it out matters only for one that does.
    const std::string label = control.property("return-to");
    if (label.empty()) {
        if (returnsToParent) {
            out.push_back(problem(layout.className, control.frames.first, control.name,
                                  "gives no return-to to the " + control.className + " placed as"));
        }
        return;
    }
    if (!layout.frameOfLabel(label)) {
        out.push_back(problem(layout.className, control.frames.first, control.name,
                              "lacks the label " + label + " to return to from"));
    }
}

// Without a layout there is nothing to compare, so the class gets one message in place of one for
// each label and control it needs.
void checkContract(const LayoutLibrary& layouts, const ClipRegistry& registry, const std::string& className,
                   std::vector<std::string>& problems) {
    const ClipLayout* layout = layouts.find(className);
    if (!layout) {
        problems.push_back("clip " + className + ": no layout file describes it");
        return;
    }
    checkLabels(*layout, registry.requiredLabels(className), problems);
    for (const auto& need : registry.requirements(className)) {
        checkRequirement(*layout, need, problems);
    }
}

void checkPlacements(const LayoutLibrary& layouts, const ClipRegistry& registry, const ClipLayout& layout,
                     std::vector<std::string>& problems) {
    const std::string& className = layout.className;
    for (const auto& control : layout.controls) {
        // A clip class is known if code registers it, a layout describes it or the toolkit
        // provides it; any one of these is enough.
        if (control.kind == ControlKind::Clip && !registry.contains(control.className) &&
            !layouts.find(control.className) && !isToolkitClip(control.className)) {
            problems.push_back(problem(className, control.frames.first, control.name,
                                       "places clip of unknown class " + control.className + " as"));
        }
        // An empty name counts as known, because row and content may be left out. Toolkit clips
        // aren't accepted for either of them.
        auto unknown = [&](const std::string& name) {
            return !name.empty() && !registry.contains(name) && !layouts.find(name);
        };
        if (const std::string rowClass = control.property("row");
            control.kind == ControlKind::List && unknown(rowClass)) {
            problems.push_back(problem(className, control.frames.first, control.name,
                                       "lists rows of unknown class " + rowClass + " in"));
        }
        if (const std::string content = control.property("content");
            control.kind == ControlKind::Clip && unknown(content)) {
            problems.push_back(problem(className, control.frames.first, control.name,
                                       "scrolls content of unknown class " + content + " in"));
        }
        if (control.kind == ControlKind::Clip) {
            checkReturn(layout, control, registry.returnsToParent(control.className), problems);
        }
        if (!control.style.empty() && !layouts.hasStyle(control.style)) {
            problems.push_back(problem(className, control.frames.first, control.name,
                                       "uses unknown style " + control.style + " on"));
        }
    }
}

// The classes a control places: a clip's, a list's rows' and a scroll view's content's.
std::vector<std::string> placedClasses(const PlacedControl& control) {
    std::vector<std::string> classes;
    if (control.kind == ControlKind::Clip) {
        classes.push_back(control.className);
        classes.push_back(control.property("content"));
    } else if (control.kind == ControlKind::List) {
        classes.push_back(control.property("row"));
    }
    // Absent classes read as empty strings and are dropped here, so that callers don't take "" for
    // a class to visit.
    classes.erase(std::remove(classes.begin(), classes.end(), std::string()), classes.end());
    return classes;
}

} // namespace

// Parsing comes first: errors() then covers every file, and classNames() lists only clips that
// parsed, so the find() dereferenced below can't return null.
std::vector<std::string> checkLayouts(const LayoutLibrary& layouts, const ClipRegistry& registry) {
    layouts.parseAll();
    std::vector<std::string> problems = layouts.errors();
    for (const auto& className : registry.classNames()) {
        checkContract(layouts, registry, className, problems);
    }
    for (const auto& className : layouts.classNames()) {
        checkPlacements(layouts, registry, *layouts.find(className), problems);
    }
    return problems;
}

// Only the root is limited to frame 1. What it places there goes on a stack, and each class taken
// off adds the classes placed on any of its frames. Each lookup parses the layout if needed, so
// layouts that aren't reached stay unparsed.
std::set<std::string> classesOnFirstFrame(const LayoutLibrary& layouts, const std::string& rootClass) {
    std::set<std::string> classes{rootClass};
    std::vector<std::string> toVisit;
    if (const ClipLayout* root = layouts.find(rootClass)) {
        for (const auto& control : root->controls) {
            if (control.frames.contains(1)) {
                for (auto& placed : placedClasses(control)) {
                    toVisit.push_back(std::move(placed));
                }
            }
        }
    }
    while (!toVisit.empty()) {
        const std::string className = std::move(toVisit.back());
        toVisit.pop_back();
        // A class already in the set isn't followed again, which ends the walk when clips place
        // each other in a circle. The root is in the set from the start, so a clip that places it
        // doesn't bring in its later frames.
        if (!classes.insert(className).second) {
            continue;
        }
        if (const ClipLayout* layout = layouts.find(className)) {
            for (const auto& control : layout->controls) {
                for (auto& placed : placedClasses(control)) {
                    toVisit.push_back(std::move(placed));
                }
            }
        }
    }
    return classes;
}

std::vector<std::string> checkLayoutsOf(const LayoutLibrary& layouts, const ClipRegistry& registry,
                                        const std::set<std::string>& classes) {
    std::vector<std::string> problems;
    for (const auto& className : classes) {
        if (registry.contains(className)) {
            checkContract(layouts, registry, className, problems);
        }
        if (const ClipLayout* layout = layouts.find(className)) {
            checkPlacements(layouts, registry, *layout, problems);
        }
    }
    // The errors are read after the loop because the lookups in it may parse files and add to
    // them. They go in front, as in checkLayouts(), so parse problems precede the mismatches they
    // may have caused.
    problems.insert(problems.begin(), layouts.errors().begin(), layouts.errors().end());
    return problems;
}

} // namespace stage
