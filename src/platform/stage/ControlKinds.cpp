#include "platform/stage/ControlKinds.h"

#include "platform/LiveVideoView.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Controls.h"
#include "platform/stage/RowList.h"
#include "platform/stage/ScrollView.h"
#include "platform/stage/Stage.h"
#include "platform/stage/ValueField.h"
#include "platform/stage/VideoSurface.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace stage {
namespace {

constexpr std::string_view kKeysOfEveryKind[] = {"frames"};
constexpr std::string_view kKeysOfDrawnKinds[] = {"at",           "size",   "style", "fill",    "stroke",
                                                  "stroke-width", "radius", "image", "opacity", "mask"};
constexpr std::string_view kFlagsOfDrawnKinds[] = {"hidden"};

template <class T> const T& as(const DisplayObject& object) {
    return static_cast<const T&>(object);
}

void noFields(const DisplayObject&, AutomationFields&) {}

void describeText(const DisplayObject& object, AutomationFields& out) {
    out.emplace_back("text", as<TextField>(object).text());
}

void describeInput(const DisplayObject& object, AutomationFields& out) {
    out.emplace_back("text", as<InputField>(object).text());
}

void describeButton(const DisplayObject& object, AutomationFields& out) {
    out.emplace_back("text", as<Button>(object).label());
}

void describeValue(const DisplayObject& object, AutomationFields& out) {
    out.emplace_back("text", as<ValueField>(object).text());
}

void describePicture(const DisplayObject& object, AutomationFields& out) {
    const auto& holder = as<PictureHolder>(object);
    out.emplace_back("url", holder.url());
    out.emplace_back("loaded", holder.isLoaded());
}

void describeClip(const DisplayObject& object, AutomationFields& out) {
    const auto& clip = as<Clip>(object);
    out.emplace_back("frame", static_cast<double>(clip.currentFrame()));
    out.emplace_back("label", clip.currentLabel());
    out.emplace_back("class", clip.className());
    if (const auto* scrolled = dynamic_cast<const ScrollView*>(&clip)) {
        out.emplace_back("scrollOffset", scrolled->scrollOffset());
        out.emplace_back("maxScrollOffset", scrolled->maxScrollOffset());
    }
    if (const auto* rows = dynamic_cast<const RowList*>(&clip)) {
        out.emplace_back("rowCount", static_cast<double>(rows->rowCount()));
    }
}

void describeList(const DisplayObject& object, AutomationFields& out) {
    const auto& list = as<ListControl>(object);
    std::vector<std::string> items;
    for (const auto& item : list.items()) {
        items.push_back(item.label);
    }
    out.emplace_back("items", std::move(items));
    out.emplace_back("selected", static_cast<double>(list.selectedIndex()));
    out.emplace_back("firstVisibleRow", static_cast<double>(list.firstVisibleRow()));
}

void describeVideo(const DisplayObject& object, AutomationFields& out) {
    const platform::VideoPlayer& player = as<VideoSurface>(object).player();
    out.emplace_back("source", player.source());
    out.emplace_back("state", std::string(platform::phaseName(player.state())));
    out.emplace_back("positionMs", static_cast<double>(player.positionMs()));
    out.emplace_back("durationMs", static_cast<double>(player.durationMs()));
    if (const auto* live = dynamic_cast<const platform::LiveVideoView*>(&player)) {
        // Asking a live view for its picture would count it as drawn.
        out.emplace_back("live", true);
        out.emplace_back("hasFrame", live->peekFrame() != nullptr);
        out.emplace_back("framesDrawn", static_cast<double>(live->framesDrawn()));
        return;
    }
    out.emplace_back("hasFrame", player.currentFrame() != nullptr);
}

std::shared_ptr<DisplayObject> createText(const PlacedControl& placed, Clip&) {
    auto text = std::make_shared<TextField>();
    if (placed.hasFlag("html")) {
        text->setHtml(placed.text);
    } else {
        text->setText(placed.text);
    }
    text->setMultiline(placed.hasFlag("multiline") || placed.hasFlag("html"));
    return text;
}

std::shared_ptr<DisplayObject> createInput(const PlacedControl& placed, Clip&) {
    auto input = std::make_shared<InputField>();
    input->setMaxLength(std::atoi(placed.property("maxlength", "0").c_str()));
    input->setText(placed.text);
    input->setPassword(placed.hasFlag("password"));
    return input;
}

std::shared_ptr<DisplayObject> createButton(const PlacedControl& placed, Clip&) {
    auto button = std::make_shared<Button>();
    button->setLabel(placed.text);
    return button;
}

std::shared_ptr<DisplayObject> createPicture(const PlacedControl& placed, Clip&) {
    auto holder = std::make_shared<PictureHolder>();
    holder->setFitsBox(placed.hasFlag("fit"));
    return holder;
}

std::shared_ptr<DisplayObject> createClip(const PlacedControl& placed, Clip& owner) {
    // A clip placed by a body's layout is one of that body's classes.
    return owner.stage() ? owner.stage()->createClip(placed.className, owner.body()) : nullptr;
}

std::shared_ptr<DisplayObject> createShape(const PlacedControl&, Clip&) {
    return std::make_shared<Shape>();
}

std::shared_ptr<DisplayObject> createList(const PlacedControl& placed, Clip& owner) {
    // A list of row clips is a toolkit clip; the owner's frame sync configures it from the placement.
    if (!placed.property("row").empty()) {
        return owner.stage() ? owner.stage()->createClip("RowList", owner.body()) : nullptr;
    }
    auto list = std::make_shared<ListControl>();
    list->setRowHeight(std::atof(placed.property("row-height", "24").c_str()));
    return list;
}

std::shared_ptr<DisplayObject> createScrollBar(const PlacedControl&, Clip&) {
    return std::make_shared<ScrollBar>();
}

std::shared_ptr<DisplayObject> createVideo(const PlacedControl& placed, Clip& owner) {
    auto player = owner.platform().video.createPlayer();
    if (!player) {
        owner.log(owner.className() + ": the platform made no video player for '" + placed.name + "'");
        return nullptr;
    }
    return std::make_shared<VideoSurface>(std::move(player));
}

std::shared_ptr<DisplayObject> createValue(const PlacedControl& placed, Clip&) {
    auto value = std::make_shared<ValueField>();
    value->setText(placed.text);
    return value;
}

using Rows = std::array<ControlKindRow, kControlKindCount>;

LayoutWord word(std::string_view text) {
    return {text, {}, Art::Shape::Rect, {}, {}};
}
LayoutWord implying(std::string_view text, std::string_view flag) {
    return {text, flag, Art::Shape::Rect, {}, {}};
}
LayoutWord needing(std::string_view text, std::string_view key, std::string_view value) {
    return {text, {}, Art::Shape::Rect, key, value};
}
LayoutWord drawing(std::string_view text, Art::Shape shape) {
    return {text, {}, shape, {}, {}};
}

Rows makeRows() {
    Rows rows{{
        {ControlKind::Text,
         "text",
         {word("text"), implying("html", "html")},
         true,
         {"text"},
         {"multiline", "html"},
         createText,
         describeText},
        {ControlKind::Input,
         "input",
         {word("input")},
         true,
         {"text", "maxlength"},
         {"password"},
         createInput,
         describeInput},
        {ControlKind::Button, "button", {word("button")}, true, {"text"}, {}, createButton, describeButton},
        // An advert slot is a picture holder that an advert placement of the clip binds to by name.
        {ControlKind::Picture,
         "picture",
         {word("picture"), word("advert")},
         true,
         {},
         {"fit"},
         createPicture,
         describePicture},
        // A scroll view's clip line may name its content class and give it elastic edges.
        {ControlKind::Clip,
         "clip",
         {needing("clip", "class", "ClassName")},
         true,
         {"class", "content"},
         {"elastic"},
         createClip,
         describeClip},
        {ControlKind::Shape,
         "shape",
         {word("rect"), needing("image", "image", "PATH"), drawing("ellipse", Art::Shape::Ellipse)},
         true,
         {"closed"}, // where a drawer's panel starts (PanelMotion)
         {},
         createShape,
         noFields},
        {ControlKind::List,
         "list",
         {word("list")},
         true,
         {"row-height", "row"},
         {"elastic"},
         createList,
         describeList},
        {ControlKind::ScrollBar,
         "scrollbar",
         {word("scrollbar")},
         true,
         {"target"},
         {},
         createScrollBar,
         noFields},
        {ControlKind::Video, "video", {word("video")}, true, {}, {}, createVideo, describeVideo},
        {ControlKind::Value, "value", {word("value")}, false, {"text"}, {}, createValue, describeValue},
    }};
    return rows;
}

const Rows& rows() {
    static const Rows table = makeRows();
    return table;
}

template <class List> bool listed(const List& list, std::string_view word) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

} // namespace

const ControlKindRow& kindRow(ControlKind kind) {
    const ControlKindRow& row = rows()[static_cast<std::size_t>(kind)];
    if (row.kind != kind) {
        std::abort(); // the table is out of the enum's order: a programming error
    }
    return row;
}

const ControlKindRow* kindOfWord(std::string_view word, const LayoutWord** matched) {
    for (const auto& row : rows()) {
        for (const auto& candidate : row.words) {
            if (candidate.word == word) {
                if (matched) {
                    *matched = &candidate;
                }
                return &row;
            }
        }
    }
    return nullptr;
}

bool isCommonKey(std::string_view key, bool drawn) {
    return listed(kKeysOfEveryKind, key) || (drawn && listed(kKeysOfDrawnKinds, key));
}

bool isCommonFlag(std::string_view flag, bool drawn) {
    return drawn && listed(kFlagsOfDrawnKinds, flag);
}

namespace {

// The placement's art, or its style's skin when it gives no fill, stroke or picture of its own.
Art artOf(const PlacedControl& placed, const Clip& owner) {
    Art art = placed.art;
    const bool ownSkin = art.fill != 0 || art.stroke != 0 || !art.image.empty();
    const Stage* stage = owner.stage();
    if (ownSkin || placed.style.empty() || !stage || !stage->layouts().hasStyle(placed.style)) {
        return art;
    }
    const TextStyle& style = stage->layouts().style(placed.style);
    art.fill = style.fill;
    art.stroke = style.stroke;
    art.strokeWidth = style.strokeWidth;
    if (art.radius == 0) {
        art.radius = style.radius;
    }
    return art;
}

} // namespace

std::shared_ptr<DisplayObject> createControl(const PlacedControl& placed, Clip& owner) {
    auto object = kindRow(placed.kind).create(placed, owner);
    if (!object) {
        return nullptr;
    }
    object->setName(placed.name);
    object->setPosition(placed.x, placed.y);
    object->setSize(placed.width, placed.height);
    object->setArt(artOf(placed, owner));
    object->setStyleName(placed.style);
    if (placed.hasFlag("hidden")) {
        object->setVisible(false);
    }
    return object;
}

AutomationFields describeControl(const DisplayObject& object) {
    AutomationFields fields;
    kindRow(object.kind()).describe(object, fields);
    return fields;
}

} // namespace stage
