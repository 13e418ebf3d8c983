#pragma once

#include <QAccessible>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace stage {
class DisplayObject;
}

namespace qtplatform {

class StageWidget;

// The stage as screen readers see it, through Qt's accessibility (AT-SPI on Linux): the stage widget's
// accessible interface has the shown stage controls as its children (stage::readerChildren), each one made
// when a reader first asks for it and kept, under one id, while its object lives. A list's rows are children
// of the list.
//
// After each change of the stage the widget calls update(): it tells readers of controls that appeared or
// went (created and destroyed), of names that changed, of the focus moving and of a focused slider's value.
// While no assistive technology listens (QAccessible::isActive() is false) update() returns at once and no
// interface exists, so the app pays nothing for this.
class StageAccessibility {
public:
    explicit StageAccessibility(StageWidget& widget);
    ~StageAccessibility();
    StageAccessibility(const StageAccessibility&) = delete;
    StageAccessibility& operator=(const StageAccessibility&) = delete;

    // The factory that gives a StageWidget its interface; installed once for the process.
    static void installFactory();

    StageWidget& widget() const { return m_widget; }
    // The interface of a shown control (a field's is its line edit's), or of a list's row.
    QAccessibleInterface* interfaceFor(stage::DisplayObject& object);
    QAccessibleInterface* rowInterface(stage::DisplayObject& list, int row);
    // The interfaces a reader sees under an object, or under the stage for null.
    std::vector<QAccessibleInterface*> childrenOf(stage::DisplayObject* object);
    QAccessibleInterface* widgetInterface() const;

    void update();
    // Takes the events meant for readers instead of Qt's bridge, and makes them even while no assistive
    // technology listens: for a platform without a bridge (the offscreen one, in tests). Null gives them
    // back to Qt.
    using Listener = std::function<void(QAccessibleEvent&)>;
    static void listenInstead(Listener listener);

    // The row of a list that a reader reads as its current one (the selected or chosen row), or -1; the
    // focus of a focused list is on that row.
    static int currentRowOf(const stage::DisplayObject* object);

private:
    struct Known {
        std::weak_ptr<stage::DisplayObject> object;
        QAccessible::Id id = 0;
        std::string name;
        double countdownLeft = -1;
    };
    void forget(Known& known);
    void collectShown(stage::DisplayObject& object, std::vector<stage::DisplayObject*>& out) const;
    void tellOfFocusAndValues();
    void tellOfFocus(stage::DisplayObject& focused, int row);
    void tellOfCountdown(const stage::DisplayObject& object, QAccessibleInterface& iface, Known& known);

    StageWidget& m_widget;
    std::map<const stage::DisplayObject*, Known> m_known;
    std::map<std::pair<const stage::DisplayObject*, int>, QAccessible::Id> m_rows;
    std::weak_ptr<stage::DisplayObject> m_focused;
    int m_focusedMoves = 0;
    int m_focusedRow = -1;
};

} // namespace qtplatform
