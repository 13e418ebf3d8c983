#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace stage {

// What each kind is (its layout words, keys, factory, painter) is one row of the table in ControlKinds.h.
// Value stays last: the count below, and the tables sized by it, follow it.
enum class ControlKind { Text, Input, Button, Picture, Clip, Shape, List, ScrollBar, Video, Value };
inline constexpr std::size_t kControlKindCount = static_cast<std::size_t>(ControlKind::Value) + 1;

const char* controlKindName(ControlKind kind);

// Frames are numbered from 1. A range covers first..last inclusive.
struct FrameRange {
    int first = 1;
    int last = 1;
    bool contains(int frame) const { return frame >= first && frame <= last; }
    bool overlaps(const FrameRange& other) const { return first <= other.last && other.first <= last; }
};

enum class TextAlign { Left, Centre, Right };

// How a text is drawn: named in a styles file, referred to by name from a control.
struct TextStyle {
    std::string family = "DejaVu Sans";
    double sizePx = 14;
    std::uint32_t colour = 0xff000000; // ARGB
    bool bold = false;
    bool italic = false;
    TextAlign align = TextAlign::Left;
    // The skin of a control that uses the style and gives no fill, stroke or picture of its own: buttons and
    // panels take their look from the styles file as texts do.
    std::uint32_t fill = 0;
    std::uint32_t stroke = 0;
    double strokeWidth = 0;
    double radius = 0;
};

// Drawing of a control's own area: shapes, button skins, text backgrounds. Colours are ARGB; 0 draws nothing.
struct Art {
    enum class Shape { Rect, Ellipse };
    Shape shape = Shape::Rect;
    std::uint32_t fill = 0;
    std::uint32_t stroke = 0;
    double strokeWidth = 0;
    double radius = 0;
    // An asset picture (a path under assets/) drawn scaled into the control's area.
    std::string image;
    double opacity = 1;
};

// One control placed on a range of a clip's frames. The same placement is one object across its range.
struct PlacedControl {
    ControlKind kind = ControlKind::Shape;
    std::string name; // empty for anonymous art
    FrameRange frames;
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    std::string text;
    std::string style;
    std::string className; // for clips: the class that runs it
    Art art;
    std::map<std::string, std::string> properties; // everything else the line gave, flags with ""
    int line = 0;

    bool hasFlag(const std::string& flag) const { return properties.count(flag) != 0; }
    std::string property(const std::string& key, const std::string& fallback = {}) const;
    // A list's `row-height`, or kDefaultRowHeight when the line gives none.
    double rowHeight() const;
};

// The rows of a list, of texts or of row clips, when its line gives no height.
inline constexpr double kDefaultRowHeight = 24;

// What a layout file says about one clip class.
struct ClipLayout {
    std::string className;
    std::string source; // file name, for messages
    int line = 0;       // of the clip line, for messages about the clip as a whole
    int frameCount = 1;
    bool autoplay = false;
    // The screen's way back (`back=name,name`): the first of these shown on the current frame is what
    // Escape presses.
    std::vector<std::string> backControls;
    std::map<std::string, int> labels;
    std::vector<PlacedControl> controls;

    std::optional<int> frameOfLabel(const std::string& label) const;
    std::string labelOfFrame(int frame) const;
    // The placements of a name, in layout order.
    std::vector<const PlacedControl*> placementsNamed(const std::string& name) const;
};

} // namespace stage
