/*
 * Answers a screen reader's questions about one stage control by looking the control up afresh at
 * each call and turning the stage's reader rules into Qt's accessibility types. The control is
 * reached through shown(), which gives it only while it is on the stage; without it the answers
 * are empty, null or invalid. Parents and children come as interfaces from StageAccessibility, so
 * this code makes none itself. interface_cast() decides from the control's present kind and role
 * which of the action, value and text parts a reader gets. Presses and slider changes go back into
 * the stage.
 */
#include "qt/StageControlAccessible.h"

#include "platform/stage/Controls.h"
#include "platform/stage/ReaderTree.h"
#include "platform/stage/SliderStop.h"
#include "platform/stage/Stage.h"
#include "qt/StageAccessibility.h"
#include "qt/StageWidget.h"

#include <QWidget>
#include <QWindow>

namespace qtplatform {

// The object must already be owned by a shared_ptr: otherwise weak_from_this() gives an empty
// reference and the interface is invalid from the start.
StageControlAccessible::StageControlAccessible(StageAccessibility& accessibility,
                                               stage::DisplayObject& object)
    : m_accessibility(accessibility), m_object(object.weak_from_this()) {}

// The strong pointer keeps the object alive until the calling method is done with it. An object
// that still exists but has left the stage counts as gone.
std::shared_ptr<stage::DisplayObject> StageControlAccessible::shown() const {
    auto object = m_object.lock();
    return object && object->isOnStage() ? object : nullptr;
}

bool StageControlAccessible::isValid() const {
    return shown() != nullptr;
}

// A control has no window of its own, so this is the native window of the top-level widget round
// the stage. Qt gives null here until that window has been created.
QWindow* StageControlAccessible::window() const {
    return m_accessibility.widget().window()->windowHandle();
}

// The point is in screen coordinates, like the result of rect(). Where children overlap, the first
// in reader order wins, and only direct children are looked at.
QAccessibleInterface* StageControlAccessible::childAt(int x, int y) const {
    const auto object = shown();
    if (!object) {
        return nullptr;
    }
    for (QAccessibleInterface* child : m_accessibility.childrenOf(object.get())) {
        if (child->rect().contains(x, y)) {
            return child;
        }
    }
    return nullptr;
}

QAccessibleInterface* StageControlAccessible::parent() const {
    const auto object = shown();
    // Null has two meanings here, a control that is gone and one directly under the stage; both
    // get the stage widget's interface as parent.
    stage::DisplayObject* up = object ? stage::readerParent(*object) : nullptr;
    return up ? m_accessibility.interfaceFor(*up) : m_accessibility.widgetInterface();
}

QAccessibleInterface* StageControlAccessible::child(int index) const {
    const auto object = shown();
    if (!object) {
        return nullptr;
    }
    const auto children = m_accessibility.childrenOf(object.get());
    // The sign is checked before the cast to an unsigned type, where -1 would become a huge index.
    return index >= 0 && index < static_cast<int>(children.size()) ? children[static_cast<std::size_t>(index)]
                                                                   : nullptr;
}

int StageControlAccessible::childCount() const {
    const auto object = shown();
    return object ? static_cast<int>(m_accessibility.childrenOf(object.get()).size()) : 0;
}

int StageControlAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto object = shown();
    if (!object) {
        return -1;
    }
    // Comparing pointers is enough because StageAccessibility keeps one interface for an object
    // while it lives, so the same child comes back under the same address.
    const auto children = m_accessibility.childrenOf(object.get());
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (children[i] == child) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Value, text() and characterCount() all take their words from here, so the password rule below
// holds for each of them, the length included.
QString StageControlAccessible::readText() const {
    const auto object = shown();
    if (!object) {
        return {};
    }
    switch (object->kind()) {
    case stage::ControlKind::Text:
        return QString::fromStdString(static_cast<const stage::TextField&>(*object).text());
    case stage::ControlKind::Input: {
        const auto& field = static_cast<const stage::InputField&>(*object);
        // What is typed in a password field stays the fan's.
        return field.isPassword() ? QString() : QString::fromStdString(field.text());
    }
    default:
        return {};
    }
}

QString StageControlAccessible::text(QAccessible::Text t) const {
    const auto object = shown();
    if (!object) {
        return {};
    }
    switch (t) {
    case QAccessible::Name:
        return QString::fromStdString(stage::readerName(*object));
    case QAccessible::Value:
        // The slider is recognised by its focus stop and not by its kind, so this comes before the
        // kind is looked at. A control without a focus stop gives null in the cast and goes on to
        // the next line.
        if (const auto* slider = dynamic_cast<const stage::SliderStop*>(object->focusStop())) {
            return QString::fromStdString(slider->spokenValue());
        }
        return object->kind() == stage::ControlKind::Input ? readText() : QString();
    default:
        return {};
    }
}

QRect StageControlAccessible::rect() const {
    const auto object = shown();
    if (!object) {
        return {};
    }
    const StageWidget& widget = m_accessibility.widget();
    // Stage units become widget coordinates, rounded outward to whole pixels: an edge from 10.4 to
    // 20.2 covers 10 to 21. Only the corner is then mapped to the screen; the size stays as it is.
    const QRect local = widget.toWidget(object->globalBounds()).toAlignedRect();
    return QRect(widget.mapToGlobal(local.topLeft()), local.size());
}

// A password entry has the same Qt role as a plain one; state() tells them apart with
// passwordEdit. A control without a reader role of its own is a grouping.
QAccessible::Role StageControlAccessible::role() const {
    const auto object = shown();
    if (!object) {
        return QAccessible::NoRole;
    }
    switch (stage::readerRole(*object)) {
    case stage::ReaderRole::Button:
        return QAccessible::Button;
    case stage::ReaderRole::Link:
        return QAccessible::Link;
    case stage::ReaderRole::Entry:
    case stage::ReaderRole::PasswordEntry:
        return QAccessible::EditableText;
    case stage::ReaderRole::Text:
    case stage::ReaderRole::ScrolledText:
        return QAccessible::StaticText;
    case stage::ReaderRole::Picture:
        return QAccessible::Graphic;
    case stage::ReaderRole::List:
        return QAccessible::List;
    case stage::ReaderRole::Slider:
        return QAccessible::Slider;
    case stage::ReaderRole::Progress:
        return QAccessible::ProgressBar;
    case stage::ReaderRole::None:
        break;
    }
    return QAccessible::Grouping;
}

QAccessible::State StageControlAccessible::state() const {
    QAccessible::State state;
    const auto object = shown();
    if (!object) {
        state.invalid = true;
        return state;
    }
    const stage::Stage* stage = object->stage();
    // Being on the stage and being shown are different things: a hidden control keeps a valid
    // interface and is only marked invisible.
    state.invisible = !object->isShown();
    state.focusable = stage::takesFocus(*object);
    // A focused list's focus is on its current row, when it has one.
    state.focused =
        stage && stage->focused() == object.get() && StageAccessibility::currentRowOf(object.get()) < 0;
    if (object->kind() == stage::ControlKind::Button) {
        state.disabled = !static_cast<const stage::Button&>(*object).enabled();
    }
    if (object->kind() == stage::ControlKind::Input) {
        state.editable = true;
        state.passwordEdit = static_cast<const stage::InputField&>(*object).isPassword();
    }
    // Every text wraps at its area's width.
    const bool text = object->kind() == stage::ControlKind::Text;
    // Texts with the ScrolledText or Progress role are read-only too, but not marked as
    // multi-line.
    state.multiLine = text && stage::readerRole(*object) == stage::ReaderRole::Text;
    state.readOnly = text;
    return state;
}

// Each part is a different base class at its own address inside this object. The static_cast to
// that base must come before the pointer turns into void*, or Qt would call through the wrong
// base.
void* StageControlAccessible::interface_cast(QAccessible::InterfaceType type) {
    const auto object = shown();
    if (!object) {
        return nullptr;
    }
    const stage::ReaderRole readerRole = stage::readerRole(*object);
    switch (type) {
    case QAccessible::ActionInterface:
        return readerRole == stage::ReaderRole::Button || readerRole == stage::ReaderRole::Link
                   ? static_cast<QAccessibleActionInterface*>(this)
                   : nullptr;
    case QAccessible::ValueInterface:
        return stage::readerRange(*object) ? static_cast<QAccessibleValueInterface*>(this) : nullptr;
    case QAccessible::TextInterface:
        // A countdown reads by its value and name, not as the bare number it shows.
        return (object->kind() == stage::ControlKind::Text && readerRole != stage::ReaderRole::Progress) ||
                       (object->kind() == stage::ControlKind::Input && readerRole == stage::ReaderRole::Entry)
                   ? static_cast<QAccessibleTextInterface*>(this)
                   : nullptr;
    default:
        return nullptr;
    }
}

QStringList StageControlAccessible::actionNames() const {
    return {QAccessibleActionInterface::pressAction()};
}

void StageControlAccessible::doAction(const QString& actionName) {
    const auto object = shown();
    // shown() only promises that the control is on the stage, so a hidden one is turned away here
    // by isShown().
    if (!object || actionName != QAccessibleActionInterface::pressAction() || !object->isShown()) {
        return;
    }
    // The focus stop gets the press first. Only when there is none, or it reports the press as not
    // taken, does a tap on the control's middle follow; doing both could press twice.
    if (stage::FocusStop* stop = object->focusStop(); stop && stop->press()) {
        return;
    }
    if (stage::Stage* stage = object->stage()) {
        stage->tapAt(object->globalBounds().centre());
    }
}

std::optional<stage::ReaderRange> StageControlAccessible::range() const {
    const auto object = shown();
    return object ? stage::readerRange(*object) : std::nullopt;
}

QVariant StageControlAccessible::currentValue() const {
    const auto at = range();
    return at ? QVariant(at->value) : QVariant();
}

void StageControlAccessible::setCurrentValue(const QVariant& value) {
    const auto object = shown();
    if (auto* slider = object ? dynamic_cast<stage::SliderStop*>(object->focusStop()) : nullptr) {
        // Readers count in the slider's reader unit, so the number is multiplied back: with a
        // readerUnit() of 1000, a reader's 90 sets 90000. Controls without a slider stop ignore
        // the call.
        slider->setValue(value.toDouble() * slider->readerUnit());
    }
}

QVariant StageControlAccessible::maximumValue() const {
    const auto at = range();
    return at ? QVariant(at->maximum) : QVariant();
}

QVariant StageControlAccessible::minimumValue() const {
    const auto at = range();
    return at ? QVariant(at->minimum) : QVariant();
}

QVariant StageControlAccessible::minimumStepSize() const {
    const auto at = range();
    return at ? QVariant(at->step) : QVariant();
}

// Both offsets must be written even without a selection, since the caller reads them; equal
// offsets mean an empty one.
void StageControlAccessible::selection(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = 0;
}

// An end below 0 or past the text means the end of the text, and the start is then held between 0
// and that end. For "Hello", 2 and -1 give "llo", while 9 and 3 give an empty string. The end is
// settled first because it is the upper limit for the start.
QString StageControlAccessible::text(int startOffset, int endOffset) const {
    const QString all = readText();
    if (endOffset < 0 || endOffset > all.size()) {
        endOffset = static_cast<int>(all.size());
    }
    startOffset = std::clamp(startOffset, 0, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

// Counts QString's UTF-16 units, the same units the offsets of text() use.
int StageControlAccessible::characterCount() const {
    return static_cast<int>(readText().size());
}

// The whole text is reported as one run without attributes, whatever offset is asked for.
QString StageControlAccessible::attributes(int, int* startOffset, int* endOffset) const {
    *startOffset = 0;
    *endOffset = characterCount();
    return {};
}

} // namespace qtplatform
