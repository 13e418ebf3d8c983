/*
 * Turns keys into a selected row and leaves scrolling, choosing and measuring to the
 * SelectableRows it was given. For a moving key, keyPressed works out a row from selectedRow and
 * hands it to selectRow, which clamps it, keeps it and scrolls it into view.
 */
#include "platform/stage/RowStop.h"

#include "platform/stage/Stage.h"

#include <algorithm>

namespace stage {

int RowStop::selectedRow() const {
    const int count = m_rows.rowCount();
    if (count == 0) {
        return -1;
    }
    // The keyboard's own selection goes before the list's chosen row. If the list has shrunk, a
    // kept 7 reads as 4 with five rows, while m_selected stays as it was.
    const int row = m_selected >= 0 ? m_selected : m_rows.chosenRow();
    return row < 0 ? -1 : std::min(row, count - 1);
}

void RowStop::selectRow(int row) {
    const int count = m_rows.rowCount();
    if (count == 0) {
        return;
    }
    m_selected = std::clamp(row, 0, count - 1);
    m_rows.showRow(m_selected);
}

bool RowStop::keyPressed(int key) {
    const int at = selectedRow();
    const bool strip = m_role == StopRole::Strip;
    const int page = std::max(1, m_rows.rowsPerPage());
    switch (key) {
    case Stage::kDownKey:
        // With nothing selected, at is -1 and this lands on row 0.
        selectRow(at + 1);
        return true;
    case Stage::kUpKey:
        selectRow(at < 0 ? 0 : at - 1);
        return true;
    case Stage::kRightKey:
        if (!strip) {
            return false;
        }
        selectRow(at + 1);
        return true;
    case Stage::kLeftKey:
        if (!strip) {
            return false;
        }
        selectRow(at < 0 ? 0 : at - 1);
        return true;
    case Stage::kPageDownKey:
        selectRow(std::max(0, at) + page);
        return true;
    case Stage::kPageUpKey:
        selectRow(std::max(0, at) - page);
        return true;
    case Stage::kHomeKey:
        selectRow(0);
        return true;
    case Stage::kEndKey:
        selectRow(m_rows.rowCount() - 1);
        return true;
    case Stage::kEnterKey:
        return press();
    default:
        return false;
    }
}

bool RowStop::press() {
    const int row = selectedRow();
    if (row < 0) {
        return false;
    }
    // The selection may have been scrolled out of view since it was made.
    m_rows.showRow(row);
    m_rows.chooseRow(row);
    return true;
}

std::optional<Rect> RowStop::ringArea() const {
    const int row = selectedRow();
    return row < 0 ? std::nullopt : m_rows.rowArea(row);
}

} // namespace stage
