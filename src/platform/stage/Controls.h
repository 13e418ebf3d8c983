#pragma once

// The control types a layout can place, besides clips.

#include "platform/Picture.h"
#include "platform/stage/DisplayObject.h"
#include "platform/stage/Scrollable.h"
#include "platform/stage/SelectableRows.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stage {

// A text: plain, or HTML rich text. HTML is kept with runs of white space collapsed to one space (as the
// layout's rich texts are authored across lines); text() always gives what the fan reads. Every text wraps
// at its area's width.
//
// A rich text taller than its area scrolls (a scroll bar binds to it with `target=`, the wheel turns it).
// How tall it is only the platform knows once it has laid the text out: it reports that height when it
// draws. New content keeps the scroll offset, clamped to the new height, so a reader keeps their place.
class TextField : public DisplayObject, public Scrollable {
public:
    static constexpr ControlKind kKind = ControlKind::Text;
    // A rich text is a stop of the focus walk, so the keyboard scrolls it as the wheel does.
    TextField();
    void setText(std::string text);
    void setHtml(std::string html);
    // The text as read: the plain text, or the HTML's text content.
    const std::string& text() const { return m_text; }
    const std::string& html() const { return m_html; }
    bool isHtml() const { return m_isHtml; }

    // Scrollable
    double scrollOffset() const override { return m_scrollOffset; }
    double maxScrollOffset() const override;
    double viewExtent() const override { return height(); }
    void scrollTo(double offset) override;
    // The height of the laid-out text, from the platform that draws it (0 until it has). Called as it draws:
    // the layout is a cache of the drawing, not a change of the text.
    void reportContentHeight(double height) const;

protected:
    bool wheelScrolled(double delta) override;

private:
    std::string m_text;
    std::string m_html;
    bool m_isHtml = false;
    double m_scrollOffset = 0;
    mutable double m_contentHeight = 0;
};

// A text the fan types into. The platform shows a native line edit over its area and reports edits through
// setTextFromUser().
class InputField : public DisplayObject {
public:
    static constexpr ControlKind kKind = ControlKind::Input;
    InputField() : DisplayObject(ControlKind::Input) {}
    const std::string& text() const { return m_text; }
    void setText(std::string text);
    void setTextFromUser(std::string text);
    bool isPassword() const { return m_password; }
    void setPassword(bool password) { m_password = password; }
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    // Counts changes made by the logic, so a platform overlay knows when to copy the text back.
    std::uint64_t revision() const { return m_revision; }

private:
    std::string m_text;
    bool m_password = false;
    int m_maxLength = 0;
    std::uint64_t m_revision = 0;
};

class Button : public DisplayObject {
public:
    static constexpr ControlKind kKind = ControlKind::Button;
    enum class State { Up, Over, Down };
    Button() : DisplayObject(ControlKind::Button) {}
    const std::string& label() const { return m_label; }
    void setLabel(std::string label);
    State state() const { return m_state; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

protected:
    void pointerDownInside(Point) override;
    void pointerUpAfterPress(Point, bool inside) override;
    void pointerCancelled() override;

private:
    std::string m_label;
    State m_state = State::Up;
    bool m_enabled = true;
};

// Holds a picture loaded by URL, drawn at its own size from the holder's top left corner. Before it arrives,
// or when it fails, the holder is an empty area of its layout size that still takes taps.
class PictureHolder : public DisplayObject {
public:
    static constexpr ControlKind kKind = ControlKind::Picture;
    PictureHolder() : DisplayObject(ControlKind::Picture) {}
    // Starts loading; a later load() or clear() supersedes an earlier one still under way.
    void load(const std::string& url);
    // Shows a picture the platform already has (a captured page, say), drawn smoothed when scaled.
    void setPicture(std::shared_ptr<const platform::Picture> picture);
    void clear();
    const std::string& url() const { return m_url; }
    const std::shared_ptr<const platform::Picture>& picture() const { return m_picture; }
    bool isLoaded() const { return m_picture != nullptr; }
    // A holder that fits its box scales its picture down into the layout's area, keeping its proportions,
    // instead of showing it at its own size.
    bool fitsBox() const { return m_fitsBox; }
    // What it covers changes with it, as a picture shown at its own size may reach beyond the box.
    void setFitsBox(bool fits) {
        if (fits == m_fitsBox) {
            return;
        }
        changed();
        m_fitsBox = fits;
        changed();
    }
    Rect localBounds() const override;
    // True when the last load() got no picture and no other load() or clear() came since.
    bool hasFailed() const { return m_failed; }

private:
    bool m_fitsBox = false;
    bool m_failed = false;
    std::string m_url;
    std::shared_ptr<const platform::Picture> m_picture;
    std::uint64_t m_loadSerial = 0;
};

// Pure art from the layout: a rectangle, an ellipse or an asset picture.
class Shape : public DisplayObject {
public:
    static constexpr ControlKind kKind = ControlKind::Shape;
    Shape() : DisplayObject(ControlKind::Shape) { setPointerTarget(false); }
};

// A vertical list of text rows, one selectable: a tap chooses a row, a drag or the wheel scrolls by rows.
class ListControl : public DisplayObject, public Scrollable, public SelectableRows {
public:
    static constexpr ControlKind kKind = ControlKind::List;
    struct Item {
        std::string label;
        std::string data;
    };
    ListControl();
    void setItems(std::vector<Item> items);
    void addItem(Item item);
    const std::vector<Item>& items() const { return m_items; }
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double rowHeight);
    int firstVisibleRow() const { return m_firstRow; }
    void setFirstVisibleRow(int row);
    int visibleRowCount() const;
    int maxFirstRow() const;
    void setOnSelect(std::function<void(int)> handler) { m_onSelect = std::move(handler); }

    // Scrollable, in whole rows.
    double scrollOffset() const override { return m_firstRow * m_rowHeight; }
    double maxScrollOffset() const override { return maxFirstRow() * m_rowHeight; }
    double viewExtent() const override { return visibleRowCount() * m_rowHeight; }
    void scrollTo(double offset) override;

    // SelectableRows: choosing a row is what a tap on it does (it becomes the selected row and the select
    // handler runs).
    int rowCount() const override { return static_cast<int>(m_items.size()); }
    std::string rowLabel(int row) const override;
    int chosenRow() const override { return m_selected; }
    int rowsPerPage() const override { return visibleRowCount(); }
    void showRow(int row) override;
    void chooseRow(int row) override;
    std::optional<Rect> rowArea(int row) const override;

protected:
    void pointerDownInside(Point local) override;
    void pointerMovedWhilePressed(Point local) override;
    void pointerUpAfterPress(Point local, bool inside) override;
    bool claimsDrags() const override { return true; }
    bool wheelScrolled(double delta) override;

private:
    std::vector<Item> m_items;
    int m_selected = -1;
    double m_rowHeight = kDefaultRowHeight;
    int m_firstRow = 0;
    double m_grab = 0; // scroll offset plus pointer y at the press
    std::function<void(int)> m_onSelect;
};

// A vertical scroll bar bound to anything scrollable (a list, a scroll view, a row list): dragging its thumb
// or tapping its track scrolls the target. A layout binds it with `target=NAME` of a sibling.
class ScrollBar : public DisplayObject {
public:
    static constexpr ControlKind kKind = ControlKind::ScrollBar;
    ScrollBar() : DisplayObject(ControlKind::ScrollBar) {}
    void setTarget(const std::shared_ptr<Scrollable>& target) { m_target = target; }
    // Binds to an object on the stage that scrolls (a ListControl, a ScrollView); false when it does not.
    bool setTarget(DisplayObject& target);
    std::shared_ptr<Scrollable> target() const { return m_target.lock(); }
    // The thumb's area in local coordinates, from the target's scroll state.
    Rect thumb() const;

protected:
    void pointerDownInside(Point local) override;
    void pointerMovedWhilePressed(Point local) override;
    bool claimsDrags() const override { return true; }

private:
    void scrollToThumbAt(double localY);
    std::weak_ptr<Scrollable> m_target;
    double m_grabOffset = 0;
};

} // namespace stage
