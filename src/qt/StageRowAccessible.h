#pragma once

#include <QAccessible>
#include <QAccessibleInterface>

#include <memory>

namespace stage {
class DisplayObject;
class RowStop;
} // namespace stage

namespace qtplatform {

class StageAccessibility;

// One row of a stage list to a reader: a list item named by what the row shows, selected when the list's
// selection is on it; pressing it does what a tap on the row does.
class StageRowAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    StageRowAccessible(StageAccessibility& accessibility, stage::DisplayObject& list, int row);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    stage::RowStop* rows() const;

    StageAccessibility& m_accessibility;
    std::weak_ptr<stage::DisplayObject> m_list;
    int m_row;
};

} // namespace qtplatform
