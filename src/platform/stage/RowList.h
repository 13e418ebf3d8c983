#pragma once

#include "platform/stage/ScrollView.h"
#include "platform/stage/SelectableRows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stage {

// A scroll view of equal rows, each a clip of a row class with its own layout. Only the rows in view exist:
// as the list scrolls, a row clip that leaves the window is moved to an index coming into view and filled
// again, so a list of 10,000 rows holds about as many clips as fit the window, plus one.
//
// A layout places one with the `list` kind and the row class (ControlKind::List in a clip's requirements):
//
//     list tracks at=0,120 size=480,560 row=TrackRow row-height=80 elastic
//
// The owning clip gives the row count and fills a row clip for an index; a tap on a row (not a drag) chooses
// it.
class RowList : public ScrollView, public SelectableRows {
public:
    using FillRow = std::function<void(Clip& row, int index)>;

    RowList();

    const std::string& rowClass() const { return m_rowClass; }
    void setRowClass(std::string rowClass) {
        m_rowClass = std::move(rowClass);
        m_rowClassMissing = false;
    }
    double rowHeight() const { return m_rowHeight; }
    void setRowHeight(double rowHeight);

    // Sets the row count and the filler, and fills the rows in view again.
    void setRows(int count, FillRow fill);
    // Another row count with the same filler (a feed that grew, say).
    void setRowCount(int count);
    int rowCount() const override { return m_count; }
    // Fills the rows in view again, as after a change of what they show.
    void refresh();
    void scrollToRow(int index);
    void setOnChoose(std::function<void(int index)> handler) { m_onChoose = std::move(handler); }

    // The row clip showing an index, when it is in view; nullptr otherwise.
    Clip* rowClipFor(int index) const;
    // How many row clips the list has made.
    std::size_t rowClipCount() const { return m_slots.size(); }

    double contentExtent() const override { return m_count * m_rowHeight; }

    // SelectableRows: a row reads as the texts its clip shows.
    std::string rowLabel(int row) const override;
    int rowsPerPage() const override;
    void showRow(int row) override;
    void chooseRow(int row) override;
    std::optional<Rect> rowArea(int row) const override;

protected:
    void configure(const PlacedControl& placed) override;
    void offsetChanged() override { placeRows(false); }

private:
    struct Slot {
        std::shared_ptr<Clip> clip;
        int index = -1;
    };
    void placeRows(bool refill);
    Slot* makeSlot();
    void fill(Slot& slot, int index);
    void choose(const Clip* row);

    std::string m_rowClass;
    bool m_rowClassMissing = false;
    double m_rowHeight = kDefaultRowHeight;
    int m_count = 0;
    FillRow m_fill;
    std::vector<Slot> m_slots;
    std::function<void(int)> m_onChoose;
};

} // namespace stage
