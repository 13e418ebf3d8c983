/*
 * Declares the accessible object through which a reader examines and works one stage control. It
 * joins four Qt interfaces in one object, and interface_cast() hands out the optional three only
 * where they fit the control. The control is held weakly and looked up through shown() when a
 * question comes, so the object may outlast the control it speaks for. The text part reports but
 * changes nothing: its editing, selecting and scrolling calls are empty.
 */
#pragma once

#include <QAccessible>
#include <QAccessibleInterface>

#include "platform/stage/ReaderTree.h"

#include <memory>
#include <optional>

namespace stage {
class DisplayObject;
}

namespace qtplatform {

class StageAccessibility;

// One stage control to a reader: its role, name, states and area from the stage's reader rules
// (stage::readerRole, stage::readerName); a press for what a tap presses, the value of a slider, the text
// of a text. Valid while its object is on the stage.
class StageControlAccessible : public QAccessibleInterface,
                               public QAccessibleActionInterface,
                               public QAccessibleValueInterface,
                               public QAccessibleTextInterface {
public:
    StageControlAccessible(StageAccessibility& accessibility, stage::DisplayObject& object);

    bool isValid() const override;
    // No QObject stands behind this interface; isValid() goes by the weakly held stage object
    // instead.
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType type) override;

    // QAccessibleActionInterface
    QStringList actionNames() const override;
    void doAction(const QString& actionName) override;
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    // QAccessibleValueInterface
    QVariant currentValue() const override;
    void setCurrentValue(const QVariant& value) override;
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override;

    // QAccessibleTextInterface, read only
    void selection(int, int* startOffset, int* endOffset) const override;
    // Agrees with selection(), which reports an empty range.
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int) const override { return {}; }
    // Characters have no positions of their own here: characterRect() gives an empty rectangle and
    // no point matches an offset.
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override;

    // Null once the object is gone or off the stage. Hold the result for as long as the object is
    // used.
    std::shared_ptr<stage::DisplayObject> shown() const;

private:
    QString readText() const;
    // Empty for a control without a value, which also keeps interface_cast() from offering the
    // value part.
    std::optional<stage::ReaderRange> range() const;

    // A plain reference, so the StageAccessibility must outlive this interface.
    StageAccessibility& m_accessibility;
    // Weak, so that a reader's interest never keeps a removed control alive.
    std::weak_ptr<stage::DisplayObject> m_object;
};

} // namespace qtplatform
