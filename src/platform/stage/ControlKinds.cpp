/*
 * Turns layout placements into display objects and answers questions about live objects through
 * one constant table, kRows. createControl picks the row by the placement's kind, lets that row's
 * factory make the object, then applies the name, geometry, art and style that kinds share. The
 * queries, such as describeControl, childrenOf and takesFocus, pick the row by the object's own
 * kind and read its fields or call its functions. Those functions cast without a check, so an
 * object's kind must agree with its C++ type.
 */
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
// `reads` is what a screen reader calls the control where what it shows does not say it (a glyph, a list).
constexpr std::string_view kKeysOfDrawnKinds[] = {
    "at", "size", "style", "fill", "stroke", "stroke-width", "radius", "image", "opacity", "mask", "reads"};
constexpr std::string_view kFlagsOfDrawnKinds[] = {"hidden"};

// A plain static_cast, with no test at run time. It holds because the row functions are reached
// through kindRow(object.kind()), so putting a function in the wrong row, or giving a class the
// wrong kind, makes the cast undefined.
template <class T> const T& as(const DisplayObject& object) {
    return static_cast<const T&>(object);
}

// The check below kRows refuses a row whose describe is null, so a kind with nothing to report
// names this function instead.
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
    // AutomationValue has no integer alternative, so frames, counts and milliseconds are all
    // turned into double before they are stored.
    out.emplace_back("frame", static_cast<double>(clip.currentFrame()));
    out.emplace_back("label", clip.currentLabel());
    out.emplace_back("class", clip.className());
    // Scroll views and row lists arrive here as clips and have no row of their own in the table,
    // so only a dynamic_cast tells them from a plain clip. When a cast gives null, its fields are
    // left out rather than reported as zero.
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
    // The live field exists only for a live view. A reader must take its absence as "not live",
    // since other players do not report it as false.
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
    // The flag is there either because the line wrote it or because the line began with the word
    // "html", which implies it in kTextWords. Both spellings therefore end in setHtml.
    if (placed.hasFlag("html")) {
        text->setHtml(placed.text);
    } else {
        text->setText(placed.text);
    }
    return text;
}

std::shared_ptr<DisplayObject> createInput(const PlacedControl& placed, Clip&) {
    auto input = std::make_shared<InputField>();
    // The limit goes in before the text because setText cuts to the limit in force when it runs:
    // with maxlength=4, "abcdef" is stored as "abcd". A value that atoi cannot read becomes 0,
    // which setText takes as no limit.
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

// Without a stage there is nothing to look the class up with, so the result is null and
// createControl passes that on to its caller.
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
        // The placement's kind is List but the object made is a clip, so its fields are reported
        // by describeClip, which has a branch for RowList, and not by describeList.
        return owner.stage() ? owner.stage()->createClip("RowList", owner.body()) : nullptr;
    }
    auto list = std::make_shared<ListControl>();
    list->setRowHeight(placed.rowHeight());
    return list;
}

std::shared_ptr<DisplayObject> createScrollBar(const PlacedControl&, Clip&) {
    return std::make_shared<ScrollBar>();
}

std::shared_ptr<DisplayObject> createVideo(const PlacedControl& placed, Clip& owner) {
    auto player = owner.platform().video.createPlayer();
    if (!player) {
        // The message takes the name from the placement, as the object that would carry it does
        // not exist yet.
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

// These four helpers fill LayoutWord by position: word, implied flag, shape, required key,
// required value. A field added in the middle of that struct would shift the values here. Rect is
// merely the filler for words that draw no shape.
constexpr LayoutWord word(std::string_view text) {
    return {text, {}, Art::Shape::Rect, {}, {}};
}
constexpr LayoutWord implying(std::string_view text, std::string_view flag) {
    return {text, flag, Art::Shape::Rect, {}, {}};
}
constexpr LayoutWord needing(std::string_view text, std::string_view key, std::string_view value) {
    return {text, {}, Art::Shape::Rect, key, value};
}
constexpr LayoutWord drawing(std::string_view text, Art::Shape shape) {
    return {text, {}, shape, {}, {}};
}

// The result is a span, which views the holder's list without copying it. It must not be kept
// across a change to that list.
template <class T> HeldObjects childrenOfA(const DisplayObject& object) {
    return as<T>(object).children();
}

// Serves two columns of the table. Under takesFocus it lets an input be focused at any time; under
// showsContent it makes an input, list, scroll bar or video count as showing something even when
// it is empty.
bool always(const DisplayObject&) {
    return true;
}

bool enabledButton(const DisplayObject& object) {
    return as<Button>(object).enabled();
}

// A picture that answers a tap (a flyer, an advert, a card that turns) is pressed as a button is.
bool tappablePicture(const DisplayObject& object) {
    return object.hasClickHandler();
}

bool textNotEmpty(const DisplayObject& object) {
    return !as<TextField>(object).text().empty();
}

bool labelNotEmpty(const DisplayObject& object) {
    return !as<Button>(object).label().empty();
}

bool pictureLoaded(const DisplayObject& object) {
    return as<PictureHolder>(object).isLoaded();
}

// The rows of kRows hold spans over the arrays from here on, so each array needs a name and static
// storage; a temporary list would leave its span dangling. A word should appear under one kind
// only, because kindOfWord stops at the first match.
constexpr LayoutWord kTextWords[] = {word("text"), implying("html", "html")};
constexpr std::string_view kTextKeys[] = {"text"};
constexpr std::string_view kTextFlags[] = {"html"};
constexpr LayoutWord kInputWords[] = {word("input")};
constexpr std::string_view kInputKeys[] = {"text", "maxlength"};
constexpr std::string_view kInputFlags[] = {"password"};
constexpr LayoutWord kButtonWords[] = {word("button")};
constexpr std::string_view kButtonKeys[] = {"text"};
// An advert slot is a picture holder that an advert placement of the clip binds to by name.
constexpr LayoutWord kPictureWords[] = {word("picture"), word("advert")};
constexpr std::string_view kPictureFlags[] = {"fit"};
constexpr LayoutWord kClipWords[] = {needing("clip", "class", "ClassName")};
// A scroll view's clip line may name its content class and give it elastic edges; a clip that hands back
// to its parent is told the parent's label to return to.
constexpr std::string_view kClipKeys[] = {"class", "content", "return-to"};
constexpr std::string_view kClipFlags[] = {"elastic"};
constexpr LayoutWord kShapeWords[] = {word("rect"), needing("image", "image", "PATH"),
                                      drawing("ellipse", Art::Shape::Ellipse)};
// Where a drawer's panel starts (PanelMotion); the rows of a kinetic list whose window the rect is.
constexpr std::string_view kShapeKeys[] = {"closed", "row-x", "first-row-y", "row-spacing"};
constexpr LayoutWord kListWords[] = {word("list")};
constexpr std::string_view kListKeys[] = {"row-height", "row"};
constexpr std::string_view kListFlags[] = {"elastic"};
constexpr LayoutWord kScrollBarWords[] = {word("scrollbar")};
constexpr std::string_view kScrollBarKeys[] = {"target"};
constexpr LayoutWord kVideoWords[] = {word("video")};
constexpr LayoutWord kValueWords[] = {word("value")};
constexpr std::string_view kValueKeys[] = {"text"};

// A field left out of a row keeps its default from ControlKindRow: drawn and tappedOnItsArea are
// true, the lists are empty and the function pointers null. A null takesFocus does not bar focus
// altogether: text and list objects have none here, yet their constructors install a focus stop
// that decides for them. Designated initialisers must follow the order of the struct's fields.
constexpr std::array<ControlKindRow, kControlKindCount> kRows{{
    {.kind = ControlKind::Text,
     .name = "text",
     .words = kTextWords,
     .keys = kTextKeys,
     .flags = kTextFlags,
     .create = createText,
     .describe = describeText,
     .showsContent = textNotEmpty},
    {.kind = ControlKind::Input,
     .name = "input",
     .words = kInputWords,
     .keys = kInputKeys,
     .flags = kInputFlags,
     .create = createInput,
     .describe = describeInput,
     .takesFocus = always,
     .showsContent = always},
    {.kind = ControlKind::Button,
     .name = "button",
     .words = kButtonWords,
     .keys = kButtonKeys,
     .create = createButton,
     .describe = describeButton,
     .takesFocus = enabledButton,
     .showsContent = labelNotEmpty},
    {.kind = ControlKind::Picture,
     .name = "picture",
     .words = kPictureWords,
     .flags = kPictureFlags,
     .create = createPicture,
     .describe = describePicture,
     .takesFocus = tappablePicture,
     .showsContent = pictureLoaded},
    {.kind = ControlKind::Clip,
     .name = "clip",
     .words = kClipWords,
     .keys = kClipKeys,
     .flags = kClipFlags,
     .create = createClip,
     .describe = describeClip,
     .children = childrenOfA<Clip>,
     .tappedOnItsArea = false},
    {.kind = ControlKind::Shape,
     .name = "shape",
     .words = kShapeWords,
     .keys = kShapeKeys,
     .create = createShape,
     .describe = noFields},
    {.kind = ControlKind::List,
     .name = "list",
     .words = kListWords,
     .keys = kListKeys,
     .flags = kListFlags,
     .create = createList,
     .describe = describeList,
     .showsContent = always},
    {.kind = ControlKind::ScrollBar,
     .name = "scrollbar",
     .words = kScrollBarWords,
     .keys = kScrollBarKeys,
     .create = createScrollBar,
     .describe = noFields,
     .showsContent = always},
    // A video holds its control bar, and takes the taps on its picture.
    {.kind = ControlKind::Video,
     .name = "video",
     .words = kVideoWords,
     .create = createVideo,
     .describe = describeVideo,
     .children = childrenOfA<VideoSurface>,
     .showsContent = always},
    {.kind = ControlKind::Value,
     .name = "value",
     .words = kValueWords,
     .drawn = false,
     .keys = kValueKeys,
     .create = createValue,
     .describe = describeValue},
}};

// kindRow indexes the table by the enum's value, so a row out of place would hand objects to the
// wrong casts. A missing row is caught as well: the array has kControlKindCount elements, and one
// without an initialiser has a null create. This runs in the compiler and costs nothing at run
// time.
static_assert(
    [] {
        for (std::size_t i = 0; i < kRows.size(); ++i) {
            if (static_cast<std::size_t>(kRows[i].kind) != i || !kRows[i].create || !kRows[i].describe) {
                return false;
            }
        }
        return true;
    }(),
    "one row a kind, in the order of ControlKind, each with a factory and a description");

template <class List> bool listed(const List& list, std::string_view word) {
    return std::find(std::begin(list), std::end(list), word) != std::end(list);
}

} // namespace

// There is no range check: the kind must be one of the enum's own values, which the static_assert
// above ties to the row at the same index.
const ControlKindRow& kindRow(ControlKind kind) {
    return kRows[static_cast<std::size_t>(kind)];
}

// Searches the layout words and not the row names, and the two differ: "advert" finds the picture
// row and "html" the text row, while "shape" names a row but is no word and gives null. Both
// pointers lead into constant tables and stay valid for the whole run. When nothing matches,
// *matched is left untouched, so a caller must test the result first.
const ControlKindRow* kindOfWord(std::string_view word, const LayoutWord** matched) {
    for (const auto& row : kRows) {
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

// Covers the shared keys only; a kind's own keys are in its row and need a separate test. For a
// value placement, whose row has drawn set to false, "frames" passes and "at" does not.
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
    // Zero stands for no colour here. Radius, opacity and stroke width do not count as a skin of
    // one's own, so a placement that gives only those still takes its style's colours.
    const bool ownSkin = art.fill != 0 || art.stroke != 0 || !art.image.empty();
    const Stage* stage = owner.stage();
    if (ownSkin || placed.style.empty() || !stage || !stage->layouts().hasStyle(placed.style)) {
        return art;
    }
    // Reached only when the stage knows the style, since hasStyle was asked first. For a placement
    // with radius 8 and no colours, fill, stroke and stroke width come from the style while the
    // radius stays 8; a radius of 0 would be replaced by the style's.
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
    // The factory runs before the name, position and size are set, so a create function must read
    // what it needs from the placement and not from the new object. Putting the result among the
    // owner's children is left to the caller.
    auto object = kindRow(placed.kind).create(placed, owner);
    if (!object) {
        return nullptr;
    }
    object->setName(placed.name);
    object->setPosition(placed.x, placed.y);
    object->setSize(placed.width, placed.height);
    object->setArt(artOf(placed, owner));
    object->setStyleName(placed.style);
    object->setReaderLabel(placed.property("reads"));
    // Visibility is touched only for a hidden placement; otherwise the object keeps the state its
    // constructor gave it.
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

// An empty span can mean a kind that holds nothing or a holder that is empty just now.
// holdsChildren tells the two apart, since it looks at the row and not at the object's list.
HeldObjects childrenOf(const DisplayObject& object) {
    const ControlKindRow& row = kindRow(object.kind());
    return row.children ? row.children(object) : HeldObjects{};
}

bool holdsChildren(const DisplayObject& object) {
    return kindRow(object.kind()).children != nullptr;
}

bool tappedOnItsArea(const DisplayObject& object) {
    return kindRow(object.kind()).tappedOnItsArea;
}

bool takesFocus(const DisplayObject& object) {
    // A focus stop has the last word: when it refuses, the kind's own rule is not asked. A list
    // depends on this wholly, as its row has no takesFocus and its RowStop decides.
    if (const FocusStop* stop = object.focusStop()) {
        return stop->takesFocus();
    }
    const ControlKindRow& row = kindRow(object.kind());
    return row.takesFocus && row.takesFocus(object);
}

// Judges the object's own drawing only. A clip without art gives false even if its children draw,
// because its row has no showsContent, and the visible flag is not looked at. A button with
// neither label nor art gives false, a fill makes it true, and opacity 0 makes it false again
// whatever it holds.
bool drawsSomething(const DisplayObject& object) {
    const ControlKindRow& row = kindRow(object.kind());
    const Art& art = object.art();
    if (!row.drawn || art.opacity <= 0) {
        return false;
    }
    const bool hasArt = art.fill != 0 || art.stroke != 0 || !art.image.empty();
    return hasArt || (row.showsContent && row.showsContent(object));
}

} // namespace stage
