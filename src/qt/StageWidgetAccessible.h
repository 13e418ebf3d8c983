#pragma once

#include <QAccessibleWidget>

namespace qtplatform {

class StageAccessibility;
class StageWidget;

// The stage widget to a reader: a client area whose children are the stage's shown controls, not its
// child widgets (the fields' line edits are among those controls, in the stage's order).
class StageWidgetAccessible : public QAccessibleWidget {
public:
    StageWidgetAccessible(StageWidget& widget, StageAccessibility& accessibility);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

private:
    StageWidget& m_stageWidget;
    StageAccessibility& m_accessibility;
};

} // namespace qtplatform
