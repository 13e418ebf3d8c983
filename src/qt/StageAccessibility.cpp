#include "qt/StageAccessibility.h"

#include "platform/stage/Controls.h"
#include "platform/stage/ReaderTree.h"
#include "platform/stage/RowStop.h"
#include "platform/stage/SliderStop.h"
#include "platform/stage/Stage.h"
#include "qt/PasswordEventMask.h"
#include "qt/StageControlAccessible.h"
#include "qt/StageRowAccessible.h"
#include "qt/StageWidget.h"
#include "qt/StageWidgetAccessible.h"

#include <algorithm>

namespace qtplatform {
namespace {

// The stage widgets that exist. The factory is asked about every object of the process, some of them half
// built or half gone, so it recognises ours by address rather than by a cast through their type.
std::map<const QObject*, StageAccessibility*>& stageWidgets() {
    static std::map<const QObject*, StageAccessibility*> widgets;
    return widgets;
}

StageAccessibility::Listener& listener() {
    static StageAccessibility::Listener taken;
    return taken;
}

// Every event of the stage's controls goes to the readers here.
void tell(QAccessibleEvent& event) {
    if (listener()) {
        listener()(event);
    } else {
        QAccessible::updateAccessibility(&event);
    }
}

QAccessibleInterface* stageWidgetFactory(const QString&, QObject* object) {
    const auto it = stageWidgets().find(object);
    return it == stageWidgets().end() ? nullptr
                                      : new StageWidgetAccessible(it->second->widget(), *it->second);
}

} // namespace

StageAccessibility::StageAccessibility(StageWidget& widget) : m_widget(widget) {
    stageWidgets()[static_cast<const QObject*>(&widget)] = this;
}

StageAccessibility::~StageAccessibility() {
    stageWidgets().erase(static_cast<const QObject*>(&m_widget));
    for (auto& [object, known] : m_known) {
        forget(known);
    }
    for (auto& [row, id] : m_rows) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

void StageAccessibility::installFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(stageWidgetFactory);
        PasswordEventMask::install();
        return true;
    }();
    (void)installed;
}

QAccessibleInterface* StageAccessibility::widgetInterface() const {
    return QAccessible::queryAccessibleInterface(&m_widget);
}

QAccessibleInterface* StageAccessibility::interfaceFor(stage::DisplayObject& object) {
    if (object.kind() == stage::ControlKind::Input) {
        // The field's line edit is what takes the typing: a reader reads and edits it there, and hears what
        // Qt's own line edit says of a password (never the password).
        if (QLineEdit* edit = m_widget.lineEditFor(static_cast<const stage::InputField*>(&object))) {
            return QAccessible::queryAccessibleInterface(edit);
        }
    }
    auto it = m_known.find(&object);
    if (it != m_known.end() && it->second.object.lock().get() == &object) {
        return QAccessible::accessibleInterface(it->second.id);
    }
    if (it != m_known.end()) {
        forget(it->second); // a new object at the address of one that went
        m_known.erase(it);
    }
    auto* created = new StageControlAccessible(*this, object);
    const QAccessible::Id id = QAccessible::registerAccessibleInterface(created);
    const auto range = stage::readerRange(object);
    m_known[&object] = {object.weak_from_this(), id, stage::readerName(object),
                        range && stage::readerRole(object) == stage::ReaderRole::Progress ? range->value
                                                                                          : -1};
    return created;
}

QAccessibleInterface* StageAccessibility::rowInterface(stage::DisplayObject& list, int row) {
    const auto key = std::make_pair(static_cast<const stage::DisplayObject*>(&list), row);
    if (auto it = m_rows.find(key); it != m_rows.end()) {
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(it->second);
            known && known->isValid()) {
            return known;
        }
        QAccessible::deleteAccessibleInterface(it->second);
        m_rows.erase(it);
    }
    auto* created = new StageRowAccessible(*this, list, row);
    m_rows[key] = QAccessible::registerAccessibleInterface(created);
    return created;
}

std::vector<QAccessibleInterface*> StageAccessibility::childrenOf(stage::DisplayObject* object) {
    std::vector<QAccessibleInterface*> out;
    stage::DisplayObject* from = object ? object : m_widget.stage().root();
    if (!from || !from->isShown()) {
        return out;
    }
    if (object) {
        if (auto* stop = object->focusStop(); stop && stop->coversWhatItHolds()) {
            if (auto* rows = dynamic_cast<stage::RowStop*>(stop)) {
                for (int row = 0; row < rows->rows().rowCount(); ++row) {
                    out.push_back(rowInterface(*object, row));
                }
            }
            return out;
        }
        if (stage::readerRole(*object) != stage::ReaderRole::None) {
            return out;
        }
    }
    for (stage::DisplayObject* child : stage::readerChildren(*from)) {
        if (QAccessibleInterface* iface = interfaceFor(*child)) {
            out.push_back(iface);
        }
    }
    return out;
}

void StageAccessibility::forget(Known& known) {
    if (known.id) {
        QAccessible::deleteAccessibleInterface(known.id);
        known.id = 0;
    }
}

void StageAccessibility::collectShown(stage::DisplayObject& object,
                                      std::vector<stage::DisplayObject*>& out) const {
    for (stage::DisplayObject* child : stage::readerChildren(object)) {
        out.push_back(child);
    }
}

void StageAccessibility::listenInstead(Listener taken) {
    listener() = std::move(taken);
}

void StageAccessibility::update() {
    if (!QAccessible::isActive() && !listener()) {
        return;
    }
    std::vector<stage::DisplayObject*> shown;
    if (stage::DisplayObject* root = m_widget.stage().root()) {
        collectShown(*root, shown);
    }
    // What went first: its interface goes with it, so that a reader never holds a control that is gone.
    for (auto it = m_known.begin(); it != m_known.end();) {
        auto object = it->second.object.lock();
        const bool stays = object && object.get() == it->first &&
                           std::find(shown.begin(), shown.end(), object.get()) != shown.end();
        if (stays) {
            ++it;
            continue;
        }
        if (QAccessibleInterface* iface = QAccessible::accessibleInterface(it->second.id)) {
            QAccessibleEvent gone(iface, QAccessible::ObjectDestroyed);
            tell(gone);
        }
        forget(it->second);
        std::erase_if(m_rows, [&](const auto& row) {
            if (row.first.first != it->first) {
                return false;
            }
            QAccessible::deleteAccessibleInterface(row.second);
            return true;
        });
        it = m_known.erase(it);
    }
    for (stage::DisplayObject* object : shown) {
        const bool known = m_known.count(object) > 0;
        QAccessibleInterface* iface = interfaceFor(*object);
        if (!iface) {
            continue;
        }
        if (!known) {
            QAccessibleEvent came(iface, QAccessible::ObjectCreated);
            tell(came);
            continue;
        }
        auto& entry = m_known[object];
        if (std::string name = stage::readerName(*object); name != entry.name) {
            entry.name = std::move(name);
            QAccessibleEvent renamed(iface, QAccessible::NameChanged);
            tell(renamed);
        }
        tellOfCountdown(*object, *iface, entry);
    }
    tellOfFocusAndValues();
}

void StageAccessibility::tellOfFocusAndValues() {
    stage::DisplayObject* focused = m_widget.stage().focused();
    const auto* slider = focused ? dynamic_cast<const stage::SliderStop*>(focused->focusStop()) : nullptr;
    const int row = currentRowOf(focused);
    if (focused != m_focused.lock().get()) {
        m_focused = focused ? focused->weak_from_this() : std::weak_ptr<stage::DisplayObject>();
        m_focusedMoves = slider ? slider->movesByTheFan() : 0;
        m_focusedRow = row;
        if (focused) {
            tellOfFocus(*focused, row);
        }
        return;
    }
    if (row != m_focusedRow && row >= 0) {
        // The keys moved a list's selection: the row is what a reader reads now.
        m_focusedRow = row;
        QAccessibleInterface* item = rowInterface(*focused, row);
        QAccessibleEvent selected(item, QAccessible::Selection);
        tell(selected);
        QAccessibleEvent focus(item, QAccessible::Focus);
        tell(focus);
        return;
    }
    if (slider && slider->movesByTheFan() != m_focusedMoves) {
        // Only the fan's own moves of the focused slider are told: a seek bar that moves by itself as the
        // song plays would otherwise talk over everything, many times a second.
        m_focusedMoves = slider->movesByTheFan();
        const auto range = stage::readerRange(*focused);
        if (QAccessibleInterface* iface = interfaceFor(*focused); iface && range) {
            QAccessibleValueChangeEvent change(iface, range->value);
            tell(change);
        }
    }
}

void StageAccessibility::tellOfCountdown(const stage::DisplayObject& object, QAccessibleInterface& iface,
                                         Known& known) {
    if (stage::readerRole(object) != stage::ReaderRole::Progress) {
        return;
    }
    // Once a second at most: only when the seconds left change, never on the frames between.
    const auto range = stage::readerRange(object);
    if (range && range->value != known.countdownLeft) {
        known.countdownLeft = range->value;
        QAccessibleValueChangeEvent change(&iface, range->value);
        tell(change);
    }
}

int StageAccessibility::currentRowOf(const stage::DisplayObject* object) {
    const auto* rows = object ? dynamic_cast<const stage::RowStop*>(object->focusStop()) : nullptr;
    return rows ? rows->selectedRow() : -1;
}

void StageAccessibility::tellOfFocus(stage::DisplayObject& focused, int row) {
    QAccessibleInterface* iface = nullptr;
    if (focused.kind() == stage::ControlKind::Input) {
        // A field's line edit tells of its own focus once it has Qt's; in a window that is not active (no
        // window manager, another window in front) it never gets it, and the reader would not follow.
        QLineEdit* edit = m_widget.lineEditFor(static_cast<const stage::InputField*>(&focused));
        if (!edit || edit->hasFocus()) {
            return;
        }
        iface = QAccessible::queryAccessibleInterface(edit);
    } else if (row >= 0) {
        // A list that takes the focus hands it to its current row, as item views do: a reader then says the
        // list and the row together.
        iface = rowInterface(focused, row);
    } else {
        iface = interfaceFor(focused);
    }
    if (iface) {
        QAccessibleEvent focus(iface, QAccessible::Focus);
        tell(focus);
    }
}

} // namespace qtplatform
