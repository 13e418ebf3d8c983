/*
 * Answers a screen reader's questions about the stage widget from the list StageAccessibility
 * gives for no parent, so count, index and hit test agree on the same top-level controls. That
 * list is asked for afresh in each query and not kept. Focus is taken from the stage, not from Qt.
 */
#include "qt/StageWidgetAccessible.h"

#include "platform/stage/Stage.h"
#include "qt/StageAccessibility.h"
#include "qt/StageWidget.h"

namespace qtplatform {

StageWidgetAccessible::StageWidgetAccessible(StageWidget& widget, StageAccessibility& accessibility)
    : QAccessibleWidget(&widget, QAccessible::Client), m_stageWidget(widget), m_accessibility(accessibility) {
}

int StageWidgetAccessible::childCount() const {
    return static_cast<int>(m_accessibility.childrenOf(nullptr).size());
}

QAccessibleInterface* StageWidgetAccessible::child(int index) const {
    const auto children = m_accessibility.childrenOf(nullptr);
    // The signed index is checked before the cast, so -1 or an index past the end gives nullptr.
    return index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

int StageWidgetAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto children = m_accessibility.childrenOf(nullptr);
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i] == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

QAccessibleInterface* StageWidgetAccessible::childAt(int x, int y) const {
    const auto children = m_accessibility.childrenOf(nullptr);
    // Later children are drawn over earlier ones.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // Both the point and rect() are in screen coordinates, as Qt's accessibility interfaces
        // use them.
        if ((*it)->rect().contains(x, y)) {
            return *it;
        }
    }
    return nullptr;
}

QAccessibleInterface* StageWidgetAccessible::focusChild() const {
    stage::DisplayObject* focused = m_stageWidget.stage().focused();
    if (!focused) {
        return nullptr;
    }
    const int row = StageAccessibility::currentRowOf(focused);
    // A negative row means that the focused control has no current row, and the control itself
    // answers.
    return row >= 0 ? m_accessibility.rowInterface(*focused, row) : m_accessibility.interfaceFor(*focused);
}

QAccessible::State StageWidgetAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    // The widget has Qt's focus for the stage: the control the stage focused is the one a reader hears.
    if (m_stageWidget.stage().focused()) {
        state.focused = false;
    }
    return state;
}

} // namespace qtplatform
