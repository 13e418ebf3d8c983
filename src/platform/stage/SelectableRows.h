#pragma once

#include "platform/stage/Geometry.h"

#include <optional>
#include <string>

namespace stage {

// A column of rows as the keyboard and readers walk it, whatever draws the rows (a text list, row clips made
// as they scroll into view, a kinetic strip).
class SelectableRows {
public:
    virtual ~SelectableRows() = default;
    virtual int rowCount() const = 0;
    // What a reader says of the row.
    virtual std::string rowLabel(int row) const = 0;
    // The row the list shows as chosen, or -1; where the keyboard's selection starts.
    virtual int chosenRow() const { return -1; }
    // How many rows one page moves.
    virtual int rowsPerPage() const = 0;
    // Scrolls the row into view.
    virtual void showRow(int row) = 0;
    // Does what a tap on the row does.
    virtual void chooseRow(int row) = 0;
    // The row's area on the stage, while it is in view.
    virtual std::optional<Rect> rowArea(int row) const = 0;
};

} // namespace stage
