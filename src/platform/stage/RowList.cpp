/*
 * Shows a long list with a small pool of row clips that are reused as it scrolls. Changes of
 * offset, row height, row count or content end in placeRows, which frees the slots outside the
 * window, fills the indices that lack one and hides what stays free. A tap reaches the setOnChoose
 * handler through choose, which looks up the index the clip shows at that moment; the keyboard
 * reaches it through chooseRow.
 */
#include "platform/stage/RowList.h"

#include "platform/stage/RowStop.h"
#include "platform/stage/ShownText.h"
#include "platform/stage/Stage.h"

#include <algorithm>
#include <cmath>

namespace stage {

RowList::RowList() {
    setFocusStop(std::make_unique<RowStop>(*this));
}

std::string RowList::rowLabel(int row) const {
    const Clip* clip = rowClipFor(row);
    return clip ? shownText(*clip) : std::string();
}

// A window of 300 with rows of 80 holds 3 whole rows. It is at least 1, so that a page still moves
// in a window shorter than a row.
int RowList::rowsPerPage() const {
    return std::max(1, static_cast<int>(std::floor(height() / m_rowHeight)));
}

// Scrolls no further than needed. With rows of 80 and a window of 300 at offset 0, row 5 ends at
// 480, so the offset becomes 180 and the row sits on the bottom edge.
void RowList::showRow(int row) {
    const double top = row * m_rowHeight;
    if (top < scrollOffset()) {
        scrollTo(top);
    } else if (top + m_rowHeight > scrollOffset() + height()) {
        scrollTo(top + m_rowHeight - height());
    }
    changed(); // the ring moves with the selection
}

void RowList::chooseRow(int row) {
    if (row >= 0 && row < m_count && m_onChoose) {
        // The handler may set another one while it runs; the copy keeps the running one alive.
        auto onChoose = m_onChoose;
        onChoose(row);
    }
}

std::optional<Rect> RowList::rowArea(int row) const {
    const Clip* clip = rowClipFor(row);
    if (!clip) {
        return std::nullopt;
    }
    const Point origin = clip->globalPosition();
    return Rect{origin.x, origin.y, width(), m_rowHeight};
}

void RowList::configure(const PlacedControl& placed) {
    ScrollView::configure(placed);
    m_rowClass = placed.property("row");
    setRowHeight(placed.rowHeight());
}

void RowList::setRowHeight(double rowHeight) {
    // placeRows and rowsPerPage divide by the row height, so it must stay above zero.
    m_rowHeight = rowHeight > 0 ? rowHeight : 1;
    placeRows(true);
}

void RowList::setRows(int count, FillRow fill) {
    m_fill = std::move(fill);
    setRowCount(count);
}

void RowList::setRowCount(int count) {
    // Set before scrollTo, whose upper limit comes from contentExtent and so from this count.
    m_count = std::max(0, count);
    scrollTo(scrollOffset()); // a shorter list may leave the window past its end
    // Scrolling fills only rows that come into view; those that stay are filled again here.
    placeRows(true);
}

void RowList::refresh() {
    placeRows(true);
}

void RowList::scrollToRow(int index) {
    scrollTo(index * m_rowHeight);
}

Clip* RowList::rowClipFor(int index) const {
    for (const Slot& slot : m_slots) {
        if (slot.index == index && slot.clip->visible()) {
            return slot.clip.get();
        }
    }
    return nullptr;
}

void RowList::placeRows(bool refill) {
    // Before build has made the content there is nowhere to put rows. It calls offsetChanged at
    // its end, which brings the first ones.
    if (!content()) {
        return;
    }
    // The window may lie past either end while an elastic drag pulls it: only real rows are shown.
    const double top = scrollOffset();
    // At offset 100, with rows of 80 and a window of 300, this gives rows 1 to 4. Row 5 starts at
    // 400, exactly on the bottom edge, and the ceil less one leaves it out.
    const int first = std::max(0, static_cast<int>(std::floor(top / m_rowHeight)));
    const int last = std::min(m_count - 1, static_cast<int>(std::ceil((top + height()) / m_rowHeight)) - 1);
    // Slots are freed before any index looks for one, so the clips that just left serve the rows
    // coming in.
    for (Slot& slot : m_slots) {
        if (slot.index < first || slot.index > last) {
            slot.index = -1;
        }
    }
    for (int index = first; index <= last; ++index) {
        auto shown =
            std::find_if(m_slots.begin(), m_slots.end(), [index](const Slot& s) { return s.index == index; });
        if (shown != m_slots.end()) {
            if (refill) {
                fill(*shown, index);
            }
            continue;
        }
        auto free = std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.index < 0; });
        Slot* slot = free != m_slots.end() ? &*free : makeSlot();
        if (!slot) {
            return;
        }
        fill(*slot, index);
    }
    for (Slot& slot : m_slots) {
        if (slot.index < 0) {
            slot.clip->setVisible(false);
        }
    }
}

RowList::Slot* RowList::makeSlot() {
    if (m_rowClass.empty() || m_rowClassMissing || !stage()) {
        return nullptr;
    }
    auto row = stage()->createClip(m_rowClass, body());
    if (!row) {
        m_rowClassMissing = true; // createClip has logged it, once is enough
        return nullptr;
    }
    // The row holds this handler and the list holds the row, so a shared pointer here would keep
    // both alive for good. The clip is the key because its index changes with reuse.
    std::weak_ptr<RowList> weak = std::static_pointer_cast<RowList>(shared_from_this());
    const Clip* key = row.get();
    row->setOnClick([weak, key] {
        if (auto self = weak.lock()) {
            self->choose(key);
        }
    });
    content()->addChild(row, ChildLifetime::Clip);
    m_slots.push_back({row, -1});
    // Good only until the next slot is added, which may move the vector's elements.
    return &m_slots.back();
}

void RowList::fill(Slot& slot, int index) {
    slot.index = index;
    slot.clip->setPosition(0, index * m_rowHeight);
    slot.clip->setVisible(true);
    if (m_fill) {
        m_fill(*slot.clip, index);
    }
}

void RowList::choose(const Clip* row) {
    for (const Slot& slot : m_slots) {
        if (slot.clip.get() == row && slot.index >= 0 && m_onChoose) {
            auto onChoose = m_onChoose;
            onChoose(slot.index);
            return;
        }
    }
}

} // namespace stage
