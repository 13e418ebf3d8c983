/*
 * Answers a screen reader's questions about one list row from the live list, holding only a weak
 * reference to it and a row index. Text, rectangle, state and actions go through rows(), null once
 * the list is gone or off the stage, then isValid() for the index. The index is fixed, so after
 * the list changes this object describes whatever row now has that number.
 */
#include "qt/StageRowAccessible.h"

#include "platform/stage/DisplayObject.h"
#include "platform/stage/RowStop.h"
#include "platform/stage/Stage.h"
#include "qt/StageAccessibility.h"
#include "qt/StageWidget.h"

#include <QWidget>
#include <QWindow>

namespace qtplatform {

StageRowAccessible::StageRowAccessible(StageAccessibility& accessibility, stage::DisplayObject& list, int row)
    : m_accessibility(accessibility), m_list(list.weak_from_this()), m_row(row) {}

stage::RowStop* StageRowAccessible::rows() const {
    auto list = m_list.lock();
    return list && list->isOnStage() ? dynamic_cast<stage::RowStop*>(list->focusStop()) : nullptr;
}

bool StageRowAccessible::isValid() const {
    const stage::RowStop* stop = rows();
    // With 5 rows, index 4 is valid; if the list shrinks to 4 it no longer is.
    return stop && m_row < stop->rows().rowCount();
}

QWindow* StageRowAccessible::window() const {
    return m_accessibility.widget().window()->windowHandle();
}

QAccessibleInterface* StageRowAccessible::parent() const {
    auto list = m_list.lock();
    return list ? m_accessibility.interfaceFor(*list) : nullptr;
}

QString StageRowAccessible::text(QAccessible::Text t) const {
    const stage::RowStop* stop = rows();
    if (!stop || t != QAccessible::Name || !isValid()) {
        return {};
    }
    return QString::fromStdString(stop->rows().rowLabel(m_row));
}

QRect StageRowAccessible::rect() const {
    const stage::RowStop* stop = rows();
    const auto area = stop && isValid() ? stop->rows().rowArea(m_row) : std::nullopt;
    if (!area) {
        return {};
    }
    const StageWidget& widget = m_accessibility.widget();
    // Rounds outwards to whole pixels: a span from 10.4 to 20.6 becomes 10 to 21.
    const QRect local = widget.toWidget(*area).toAlignedRect();
    return QRect(widget.mapToGlobal(local.topLeft()), local.size());
}

QAccessible::State StageRowAccessible::state() const {
    QAccessible::State state;
    const stage::RowStop* stop = rows();
    if (!stop || !isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.selected = stop->selectedRow() == m_row;
    state.focusable = true;
    auto list = m_list.lock();
    // The stage focuses the list, not a row, so the selected row reports that focus.
    state.focused = state.selected && list && list->stage() && list->stage()->focused() == list.get();
    // A row out of view is there for a reader to find, but not on the screen.
    state.invisible = !stop->rows().rowArea(m_row).has_value();
    return state;
}

void* StageRowAccessible::interface_cast(QAccessible::InterfaceType type) {
    // The cast must come before the conversion to void*, because the action base has its own
    // address within the object.
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
}

QStringList StageRowAccessible::actionNames() const {
    return {QAccessibleActionInterface::pressAction()};
}

void StageRowAccessible::doAction(const QString& actionName) {
    if (stage::RowStop* stop = rows();
        stop && isValid() && actionName == QAccessibleActionInterface::pressAction()) {
        // Selection comes first because press() is given no row.
        stop->selectRow(m_row);
        stop->press();
    }
}

} // namespace qtplatform
