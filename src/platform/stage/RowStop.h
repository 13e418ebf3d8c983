#pragma once

#include "platform/stage/FocusStop.h"
#include "platform/stage/SelectableRows.h"

namespace stage {

// A list as one stop of the focus walk: Up and Down (and, in a strip, Left and Right) move a selection by a
// row, Page Up and Page Down by a page, Home and End to the ends; the selection scrolls into view and the
// ring shows it; Enter does what a tap on the selected row does.
class RowStop : public FocusStop {
public:
    RowStop(SelectableRows& rows, StopRole role = StopRole::List) : m_rows(rows), m_role(role) {}

    StopRole role() const override { return m_role; }
    bool takesFocus() const override { return m_rows.rowCount() > 0; }
    bool keyPressed(int key) override;
    bool coversWhatItHolds() const override { return true; }
    bool press() override;
    std::optional<Rect> ringArea() const override;

    // The selected row, or -1 before the keyboard or the list chose one.
    int selectedRow() const;
    void selectRow(int row);
    const SelectableRows& rows() const { return m_rows; }

private:
    SelectableRows& m_rows;
    StopRole m_role;
    int m_selected = -1;
};

} // namespace stage
