/*
 * Holds the behaviour of the text, input, button, picture, list and scroll bar controls. Setters
 * store the new state, bring offsets and indexes into range where there are any, and call
 * changed(); pointer and wheel handlers mostly go through the same setters. A scroll bar keeps no
 * position of its own: it works out its thumb from its target and writes back through scrollTo.
 * Pictures arrive later through a callback, and a serial number tells a current answer from an
 * outdated one.
 */
#include "platform/stage/Controls.h"

#include "platform/stage/HtmlText.h"
#include "platform/stage/RowStop.h"
#include "platform/stage/ScrollStop.h"
#include "platform/stage/Stage.h"

#include <algorithm>
#include <cmath>

namespace stage {

TextField::TextField() : DisplayObject(ControlKind::Text) {
    // The stop is given a function and not a flag, because setText and setHtml can switch the
    // field between plain and HTML at any time.
    setFocusStop(std::make_unique<ScrollStop>(*this, [this] { return isHtml(); }));
}

void TextField::setText(std::string text) {
    // Equal text is not enough to stop here: an HTML field may hold the same plain text and must
    // still drop its markup.
    if (!m_isHtml && text == m_text) {
        return;
    }
    m_isHtml = false;
    m_html.clear();
    m_text = std::move(text);
    changed();
}

void TextField::setHtml(std::string html) {
    std::string collapsed = collapseWhiteSpace(html);
    if (m_isHtml && collapsed == m_html) {
        return;
    }
    m_isHtml = true;
    m_html = std::move(collapsed);
    m_text = htmlToPlainText(m_html);
    changed();
}

double TextField::maxScrollOffset() const {
    return std::max(0.0, m_contentHeight - height());
}

void TextField::scrollTo(double offset) {
    const double clamped = std::clamp(offset, 0.0, maxScrollOffset());
    if (clamped == m_scrollOffset) {
        return;
    }
    m_scrollOffset = clamped;
    changed();
}

// Takes the height measured for the text and pulls the offset back into range: at height 200 and
// offset 300, a new content height of 350 leaves a maximum of 150, so the offset becomes 150. The
// early return matters, since without it each repeated report would mark the stage changed again.
void TextField::reportContentHeight(double height) const {
    if (height == m_contentHeight) {
        return;
    }
    auto* self = const_cast<TextField*>(this);
    m_contentHeight = height;
    self->m_scrollOffset = std::clamp(m_scrollOffset, 0.0, maxScrollOffset());
    // A scroll bar bound to the text shows the new height: draw everything again once.
    if (Stage* on = stage(); on && isOnStage()) {
        on->markChanged();
    }
}

bool TextField::wheelScrolled(double delta) {
    if (maxScrollOffset() <= 0) {
        return false;
    }
    scrollTo(m_scrollOffset - delta);
    return true;
}

void InputField::setText(std::string text) {
    if (m_maxLength > 0 && static_cast<int>(text.size()) > m_maxLength) {
        text.resize(static_cast<size_t>(m_maxLength));
    }
    m_text = std::move(text);
    // Rises when code sets the text; setTextFromUser leaves it alone, so the number tells the two
    // sources apart.
    ++m_revision;
    changed();
}

void InputField::setTextFromUser(std::string text) {
    m_text = std::move(text);
    changed();
}

void Button::setLabel(std::string label) {
    m_label = std::move(label);
    changed();
}

void Button::setEnabled(bool enabled) {
    m_enabled = enabled;
    changed();
}

void Button::pointerDownInside(Point) {
    m_state = State::Down;
    changed();
}

void Button::pointerUpAfterPress(Point, bool) {
    m_state = State::Up;
    changed();
}

void Button::pointerCancelled() {
    m_state = State::Up;
    changed();
}

void PictureHolder::load(const std::string& url) {
    // A picture shows at its own size: the area it covered may be larger than the holder's.
    changed();
    m_url = url;
    m_picture.reset();
    m_failed = false;
    // Raised even when no load follows, so that an earlier request still under way cannot fill the
    // holder afterwards. setPicture and clear raise it for the same reason.
    const std::uint64_t serial = ++m_loadSerial;
    changed();
    if (!stage() || url.empty()) {
        return;
    }
    // Held weakly so that a pending load does not keep a discarded holder alive.
    std::weak_ptr<PictureHolder> weak = std::static_pointer_cast<PictureHolder>(shared_from_this());
    stage()->platform().pictures.load(url, [weak, serial](std::shared_ptr<const platform::Picture> picture) {
        auto self = weak.lock();
        // A holder that left the stage, or that was asked for another picture since, shows nothing.
        if (!self || !self->isOnStage() || self->m_loadSerial != serial) {
            return;
        }
        if (!picture) {
            self->m_failed = true;
            auto& failed = self->stage()->m_failedPictures;
            // Holders that no longer exist are dropped at each new failure, which keeps the list
            // from growing with dead entries.
            std::erase_if(failed,
                          [](const std::weak_ptr<PictureHolder>& holder) { return holder.expired(); });
            failed.push_back(self);
            return;
        }
        self->m_picture = std::move(picture);
        self->changed();
    });
}

void PictureHolder::setPicture(std::shared_ptr<const platform::Picture> picture) {
    changed();
    m_url.clear();
    m_failed = false;
    ++m_loadSerial;
    m_picture = std::move(picture);
    changed();
}

void PictureHolder::clear() {
    changed();
    m_url.clear();
    m_failed = false;
    m_picture.reset();
    ++m_loadSerial;
    changed();
}

Rect PictureHolder::localBounds() const {
    double w = width();
    double h = height();
    // A 300x40 picture in a 100x50 holder gives 300x50, the larger of each side. With fit set, the
    // box stays 100x50, but only if both its sides are above zero.
    if (m_picture && !(m_fitsBox && w > 0 && h > 0)) {
        w = std::max(w, static_cast<double>(m_picture->widthPx()));
        h = std::max(h, static_cast<double>(m_picture->heightPx()));
    }
    return {0, 0, w, h};
}

ListControl::ListControl() : DisplayObject(ControlKind::List) {
    setFocusStop(std::make_unique<RowStop>(*this));
}

std::string ListControl::rowLabel(int row) const {
    return row >= 0 && row < rowCount() ? m_items[static_cast<std::size_t>(row)].label : std::string();
}

// Scrolls no further than needed: with rows 2 to 6 in view, row 9 makes 5 the first row, so that 9
// comes last.
void ListControl::showRow(int row) {
    if (row < m_firstRow) {
        setFirstVisibleRow(row);
    } else if (row >= m_firstRow + visibleRowCount()) {
        setFirstVisibleRow(row - visibleRowCount() + 1);
    }
    changed(); // the ring moves with the selection
}

void ListControl::chooseRow(int row) {
    if (row < 0 || row >= rowCount()) {
        return;
    }
    setSelectedIndex(row);
    if (m_onSelect) {
        // The handler may remove the list from its owner; this reference keeps the list, and the
        // running m_onSelect, alive until the call returns.
        auto keep = shared_from_this();
        m_onSelect(row);
    }
}

std::optional<Rect> ListControl::rowArea(int row) const {
    if (row < m_firstRow || row >= m_firstRow + visibleRowCount() || row >= rowCount()) {
        return std::nullopt;
    }
    const Point origin = globalPosition();
    return Rect{origin.x, origin.y + (row - m_firstRow) * m_rowHeight, width(), m_rowHeight};
}

void ListControl::setItems(std::vector<Item> items) {
    m_items = std::move(items);
    // The old index would point at an unrelated item, so the selection is cleared, without calling
    // m_onSelect. addItem can keep it, as appending moves no row.
    m_selected = -1;
    m_firstRow = std::min(m_firstRow, maxFirstRow());
    changed();
}

void ListControl::addItem(Item item) {
    m_items.push_back(std::move(item));
    changed();
}

void ListControl::setSelectedIndex(int index) {
    m_selected = (index >= 0 && index < static_cast<int>(m_items.size())) ? index : -1;
    changed();
}

void ListControl::setRowHeight(double rowHeight) {
    // The height is a divisor throughout this class, so zero and negative values become 1.
    m_rowHeight = rowHeight > 0 ? rowHeight : 1;
    m_firstRow = std::min(m_firstRow, maxFirstRow());
    changed();
}

int ListControl::visibleRowCount() const {
    // Counts whole rows only: 110 high with rows of 20 gives 5. At least 1, even when a row is
    // taller than the list.
    return std::max(1, static_cast<int>(std::floor(height() / m_rowHeight)));
}

int ListControl::maxFirstRow() const {
    return std::max(0, static_cast<int>(m_items.size()) - visibleRowCount());
}

void ListControl::setFirstVisibleRow(int row) {
    int clamped = std::clamp(row, 0, maxFirstRow());
    if (clamped != m_firstRow) {
        m_firstRow = clamped;
        changed();
    }
}

void ListControl::scrollTo(double offset) {
    setFirstVisibleRow(static_cast<int>(std::lround(offset / m_rowHeight)));
}

void ListControl::pointerDownInside(Point local) {
    // Remembers the content position under the pointer. With scrollOffset() at 60, a press at 30
    // stores 90, and dragging up to 10 asks for offset 80.
    m_grab = scrollOffset() + local.y;
}

void ListControl::pointerMovedWhilePressed(Point local) {
    // Until the press is a drag it may still choose a row.
    if (stage() && stage()->isDragging()) {
        scrollTo(m_grab - local.y);
    }
}

bool ListControl::wheelScrolled(double delta) {
    if (maxFirstRow() == 0) {
        return false;
    }
    // Each wheel step moves at least one row, however small the step.
    const int rows = static_cast<int>(std::lround(delta / m_rowHeight));
    setFirstVisibleRow(m_firstRow - (rows != 0 ? rows : (delta > 0 ? 1 : -1)));
    return true;
}

void ListControl::pointerUpAfterPress(Point local, bool inside) {
    // A negative y needs its own test, because the cast below truncates towards zero and would
    // turn -5 into the first row.
    if (!inside || local.y < 0) {
        return;
    }
    int row = m_firstRow + static_cast<int>(local.y / m_rowHeight);
    if (row < 0 || row >= static_cast<int>(m_items.size())) {
        return;
    }
    chooseRow(row);
}

bool ScrollBar::setTarget(DisplayObject& target) {
    auto* scrollable = dynamic_cast<Scrollable*>(&target);
    if (!scrollable) {
        return false;
    }
    // This pointer aims at the Scrollable part but shares ownership with the whole object, so the
    // two have one lifetime.
    m_target = std::shared_ptr<Scrollable>(target.shared_from_this(), scrollable);
    changed();
    return true;
}

Rect ScrollBar::thumb() const {
    auto scrolled = target();
    const double trackHeight = height();
    const double range = scrolled ? scrolled->maxScrollOffset() : 0;
    if (range <= 0) {
        return {0, 0, width(), trackHeight};
    }
    // With a view of 100, a range of 300 and a track of 200, a quarter is shown: the thumb is 50
    // high with 150 to travel, and offset 150 puts it at 75. It never gets shorter than the bar's
    // width.
    const double shown = scrolled->viewExtent() / (scrolled->viewExtent() + range);
    const double thumbHeight = std::max(width(), trackHeight * shown);
    const double travel = trackHeight - thumbHeight;
    const double y = travel * std::clamp(scrolled->scrollOffset() / range, 0.0, 1.0);
    return {0, y, width(), thumbHeight};
}

void ScrollBar::pointerDownInside(Point local) {
    Rect t = thumb();
    // A press on the thumb keeps the grabbed point under the pointer; a press elsewhere centres
    // the thumb there.
    m_grabOffset = t.contains(local) ? local.y - t.y : t.height / 2;
    scrollToThumbAt(local.y);
}

void ScrollBar::pointerMovedWhilePressed(Point local) {
    scrollToThumbAt(local.y);
}

void ScrollBar::scrollToThumbAt(double localY) {
    auto scrolled = target();
    if (!scrolled || scrolled->maxScrollOffset() <= 0) {
        return;
    }
    Rect t = thumb();
    const double travel = height() - t.height;
    if (travel <= 0) {
        return;
    }
    // Reverses thumb(): in its example, y 100 with a grab offset of 25 gives 75 / 150, or half the
    // range, which is offset 150.
    const double fraction = std::clamp((localY - m_grabOffset) / travel, 0.0, 1.0);
    scrolled->scrollTo(fraction * scrolled->maxScrollOffset());
    changed();
}

} // namespace stage
