/*
 * Carries out JSON automation commands against the running app: a command is looked up in one
 * table, its arguments are checked there, and its handler then sends synthetic Qt events or
 * reports state as JSON. Press, wheel and drag share a path: the control is found and tested for
 * reachability, the line edits are synced, and the event goes to whichever widget lies at the
 * control's centre. Answers travel through a callback, because a drag runs on a timer and a link
 * click reports through a callback of its own; both hold a weak pointer that tells whether the
 * driver still exists.
 */
#include "qt/AutomationDriver.h"

#include "platform/stage/ControlKinds.h"
#include "platform/stage/VideoSurface.h"

#include <QApplication>
#include <QJsonArray>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <variant>

namespace qtplatform {

namespace {

// Time between two moves of a drag, about 60 moves a second.
constexpr int kDragStepMs = 16;

QJsonArray toArray(const std::vector<std::string>& lines) {
    QJsonArray out;
    for (const auto& line : lines) {
        out.append(QString::fromStdString(line));
    }
    return out;
}

// Longest drag a command may ask for; at one move per 16 ms that is 3750 moves.
constexpr int kMaxDragMs = 60000;

// std::visit picks the overload for the type the value holds, so a type that no overload takes
// fails to compile here.
QJsonValue toJson(const stage::AutomationValue& value) {
    struct Convert {
        QJsonValue operator()(bool b) const { return b; }
        QJsonValue operator()(double d) const { return d; }
        QJsonValue operator()(const std::string& text) const { return QString::fromStdString(text); }
        QJsonValue operator()(const std::vector<std::string>& lines) const { return toArray(lines); }
    };
    return std::visit(Convert{}, value);
}

// Handlers start from this object and add their own fields to it.
QJsonObject success() {
    return QJsonObject{{"ok", true}};
}

bool isFiniteNumber(const QJsonValue& value) {
    return value.isDouble() && std::isfinite(value.toDouble());
}

// Judged by value, not by spelling: 13 and 13.0 pass, 13.5 does not.
bool isWholeNumber(const QJsonValue& value) {
    return isFiniteNumber(value) && std::floor(value.toDouble()) == value.toDouble();
}

// What a command's argument must be.
enum class Expect {
    Text,
    Number,
    WholeNumber,
    DurationMs, // optional: a whole number of milliseconds up to kMaxDragMs
};

// need completes the sentence "<command> needs ...". It may be null only for DurationMs, whose
// check words its own error.
struct ArgumentDef {
    const char* name;
    Expect expect;
    const char* need; // what the command is said to need when the argument is wrong
};

using Answer = AutomationDriver::Answer;

// One command: its name, its arguments in the order they are checked, and what carries it out once they
// are all as they must be. Every handler answers exactly once.
struct CommandDef {
    const char* name;
    std::vector<ArgumentDef> arguments;
    void (*handler)(AutomationDriver& driver, const QJsonObject& command, const Answer& answer);
};

std::string pathOf(const QJsonObject& command) {
    return command.value("path").toString().toStdString();
}

const ArgumentDef kPath{"path", Expect::Text, "a path"};

// Built on the first call and kept for the whole run, so pointers into it stay valid. A handler
// reads its arguments without checking their types again, so whatever it reads as required has to
// be listed in its entry.
const std::vector<CommandDef>& commands() {
    using D = AutomationDriver;
    using C = const QJsonObject&;
    using A = const Answer&;
    static const std::vector<CommandDef> table{
        {"get", {kPath}, [](D& d, C c, A a) { a(d.get(pathOf(c))); }},
        {"tree", {}, [](D& d, C, A a) { a(d.tree()); }},
        {"press", {kPath}, [](D& d, C c, A a) { a(d.press(pathOf(c))); }},
        {"type",
         {kPath, {"text", Expect::Text, "a text"}},
         [](D& d, C c, A a) { a(d.type(pathOf(c), c.value("text").toString())); }},
        {"key",
         {{"code", Expect::WholeNumber, "a numeric code"}},
         [](D& d, C c, A a) { a(d.key(c.value("code").toInt(), c.value("shift").toBool(false))); }},
        {"tap",
         {{"x", Expect::Number, "numeric x and y"}, {"y", Expect::Number, "numeric x and y"}},
         [](D& d, C c, A a) { a(d.tap(c.value("x").toDouble(), c.value("y").toDouble())); }},
        {"focus", {}, [](D& d, C, A a) { a(d.focus()); }},
        {"drag",
         {kPath,
          {"dx", Expect::Number, "numeric dx and dy"},
          {"dy", Expect::Number, "numeric dx and dy"},
          {"ms", Expect::DurationMs, nullptr}},
         [](D& d, C c, A a) {
             // A missing ms becomes 0, which makes a drag of a single move. The answer is passed
             // on because the drag finishes only after this call has returned.
             d.drag(pathOf(c), c.value("dx").toDouble(), c.value("dy").toDouble(), c.value("ms").toInt(0), a);
         }},
        {"wheel",
         {kPath, {"delta", Expect::Number, "a numeric delta"}},
         [](D& d, C c, A a) { a(d.wheel(pathOf(c), c.value("delta").toDouble())); }},
        {"screenshot",
         {{"file", Expect::Text, "a file"}},
         [](D& d, C c, A a) { a(d.screenshot(c.value("file").toString())); }},
        {"opened", {}, [](D& d, C, A a) { a(d.opened()); }},
        {"log", {}, [](D& d, C, A a) { a(d.logLines()); }},
        {"pageviews", {}, [](D& d, C, A a) { a(d.pageViews()); }},
        {"sounds", {}, [](D& d, C, A a) { a(d.sounds()); }},
        {"webview", {}, [](D& d, C, A a) { a(d.webView()); }},
        {"weblink",
         {{"text", Expect::Text, "the link's text"}},
         [](D& d, C c, A a) { d.webLink(c.value("text").toString(), a); }},
        {"webback", {}, [](D& d, C, A a) { a(d.webBack()); }},
        {"quit", {}, [](D& d, C, A a) { d.quit(a); }},
    };
    return table;
}

// Exact, case-sensitive match; nullptr when the table has no such command.
const CommandDef* commandNamed(const QString& name) {
    for (const CommandDef& command : commands()) {
        if (name == QLatin1String(command.name)) {
            return &command;
        }
    }
    return nullptr;
}

// Why the command's arguments cannot be carried out, or empty text when they can.
QString argumentError(const CommandDef& def, const QJsonObject& command) {
    // Arguments are checked in table order and the first wrong one is reported: "type" without
    // path and text says that it needs a path. A missing key reads as an undefined value, which is
    // neither text nor number and so fails those checks.
    for (const ArgumentDef& argument : def.arguments) {
        const QJsonValue value = command.value(QLatin1String(argument.name));
        bool fits = false;
        switch (argument.expect) {
        case Expect::Text:
            // Empty text passes; a command that cannot work with it must refuse it itself, as
            // screenshot() does.
            fits = value.isString();
            break;
        case Expect::Number:
            fits = isFiniteNumber(value);
            break;
        case Expect::WholeNumber:
            fits = isWholeNumber(value);
            break;
        case Expect::DurationMs:
            // Only a missing ms is let through as optional. A JSON null counts as given and is
            // refused, as are 2.5, -1 and 60001.
            if (!value.isUndefined() &&
                (!isWholeNumber(value) || value.toDouble() < 0 || value.toDouble() > kMaxDragMs)) {
                return QLatin1String(def.name) + " " + argument.name + " must be a whole number from 0 to " +
                       QString::number(kMaxDragMs);
            }
            fits = true;
            break;
        }
        if (!fits) {
            return QLatin1String(def.name) + " needs " + argument.need;
        }
    }
    return {};
}

} // namespace

// Keeps references only, so the widget and the platform must outlive the driver.
AutomationDriver::AutomationDriver(StageWidget& widget, QtPlatform& platform)
    : m_widget(widget), m_platform(platform) {}

AutomationDriver::~AutomationDriver() {
    *m_alive = false;
}

QJsonObject AutomationDriver::failure(const QString& error) {
    return AutomationPort::failure(error);
}

// The handler runs only after both the name and the arguments have passed. A cmd that is missing
// or not text reads as empty and is answered with "no cmd given".
void AutomationDriver::run(const QJsonObject& command, Answer answer) {
    const QString cmd = command.value("cmd").toString();
    const CommandDef* def = commandNamed(cmd);
    if (!def) {
        answer(failure(cmd.isEmpty() ? "no cmd given" : "unknown cmd: " + cmd));
        return;
    }
    if (const QString error = argumentError(*def, command); !error.isEmpty()) {
        answer(failure(error));
        return;
    }
    def->handler(*this, command, answer);
}

QJsonObject AutomationDriver::opened() const {
    QJsonObject out = success();
    out["pages"] = toArray(m_platform.browser.opened());
    return out;
}

QJsonObject AutomationDriver::logLines() const {
    QJsonObject out = success();
    out["lines"] = toArray(m_platform.log.lines());
    return out;
}

QJsonObject AutomationDriver::pageViews() const {
    QJsonObject out = success();
    out["pageviews"] = toArray(m_platform.analytics.pageViews());
    return out;
}

// Works on the embedded view, while webBack() works on the rich one. An empty error from
// clickLink() means success.
void AutomationDriver::webLink(const QString& text, const Answer& answer) {
    EngineEmbeddedView* embedded = m_platform.embeddedWebViews.current();
    if (!embedded || !embedded->isOpen()) {
        answer(failure("no embedded web view is open"));
        return;
    }
    // The callback may outlive this driver. A weak pointer lets it notice that without keeping the
    // flag alive, and the answer is then dropped.
    std::weak_ptr<bool> alive = m_alive;
    embedded->clickLink(text, [alive, answer](const QString& error) {
        if (!alive.expired()) {
            answer(error.isEmpty() ? success() : failure(error));
        }
    });
}

// Success says only that the key was pressed; what the view did with it can be read with the
// webview command.
QJsonObject AutomationDriver::webBack() {
    EngineWebView* view = m_platform.richWebViews.current();
    if (!view || !view->isOpen()) {
        return failure("no rich web view is open");
    }
    view->pressBackKey();
    return success();
}

void AutomationDriver::quit(const Answer& answer) {
    // The answer goes before the app does.
    answer(success());
    m_platform.lifecycle.quit();
}

// Idle and Paused both read as "stopped". The switch has no default, so a compiler can warn when a
// new phase is not handled.
QString AutomationDriver::soundStateName(platform::PlaybackPhase phase) {
    switch (phase) {
    case platform::PlaybackPhase::Loading:
        return "loading";
    case platform::PlaybackPhase::Playing:
        return "playing";
    case platform::PlaybackPhase::Ended:
        return "ended";
    case platform::PlaybackPhase::Failed:
        return "failed";
    case platform::PlaybackPhase::Idle:
    case platform::PlaybackPhase::Paused:
        break;
    }
    return "stopped";
}

// Byte counts are cast to qint64 because QJsonValue has no constructor for wider or unsigned
// integers.
QJsonObject AutomationDriver::sounds() const {
    QJsonArray list;
    for (const QtSound* sound : m_platform.sounds.liveSounds()) {
        list.append(QJsonObject{
            {"url", QString::fromStdString(sound->url())},
            {"state", soundStateName(sound->phase())},
            {"positionMs", sound->positionMs()},
            {"loadedMs", sound->loadedMs()},
            {"bytesLoaded", static_cast<qint64>(sound->bytesLoaded())},
            {"bytesTotal", static_cast<qint64>(sound->bytesTotal())},
            {"volume", sound->volume()},
            {"pan", sound->pan()},
            {"peakLeft", sound->peakLeft()},
            {"peakRight", sound->peakRight()},
        });
    }
    QJsonObject out = success();
    out["sounds"] = list;
    return out;
}

// Common fields are written first and the control's own values after them, so a control value with
// the same key replaces the common one. Children are added last and described recursively in full.
QJsonObject AutomationDriver::describe(const stage::DisplayObject& object, bool withChildren) const {
    QJsonObject node{
        {"name", QString::fromStdString(object.name())},
        {"path", QString::fromStdString(object.path())},
        {"kind", QString::fromLatin1(stage::controlKindName(object.kind()))},
        {"visible", object.visible()},
        {"shown", object.isShown()},
    };
    const stage::Rect bounds = object.globalBounds();
    node["bounds"] = QJsonArray{bounds.x, bounds.y, bounds.width, bounds.height};
    // The key is left out when there is no label, so its absence means that the label is empty.
    if (!object.readerLabel().empty()) {
        node["reads"] = QString::fromStdString(object.readerLabel());
    }
    for (const auto& [key, value] : stage::describeControl(object)) {
        node[QString::fromStdString(key)] = toJson(value);
    }
    if (withChildren) {
        QJsonArray children;
        for (const auto& child : stage::childrenOf(object)) {
            children.append(describe(*child, true));
        }
        node["children"] = children;
    }
    return node;
}

// Reports the rich view at the top level and the embedded one under "embedded". A closed or
// missing view is no failure: its flags are false, its url is empty and the embedded viewport is
// an empty array.
QJsonObject AutomationDriver::webView() const {
    const EngineWebView* view = m_platform.richWebViews.current();
    // Later reads of view are guarded by this flag, which also covers a null pointer; shown does
    // the same for the embedded view.
    const bool open = view && view->isOpen();
    QJsonObject out = success();
    out["open"] = open;
    out["url"] = open ? view->url() : QString();
    out["canGoBack"] = open && view->canGoBack();
    const EngineEmbeddedView* embedded = m_platform.embeddedWebViews.current();
    const bool shown = embedded && embedded->isOpen();
    QJsonObject page;
    page["open"] = shown;
    page["url"] = shown ? embedded->url() : QString();
    page["loading"] = shown && embedded->loading();
    page["canGoBack"] = shown && embedded->canGoBack();
    page["canGoForward"] = shown && embedded->canGoForward();
    QJsonArray viewport;
    if (shown) {
        const platform::DesignRect r = embedded->viewport();
        viewport = QJsonArray{r.x, r.y, r.width, r.height};
    }
    page["viewport"] = viewport;
    out["embedded"] = page;
    return out;
}

// Describes one control without its children; tree() gives the whole hierarchy.
QJsonObject AutomationDriver::get(const std::string& path) {
    const stage::DisplayObject* object = m_widget.stage().findByPath(path);
    if (!object) {
        return failure("no control at " + QString::fromStdString(path));
    }
    QJsonObject out = describe(*object, false);
    if (object->kind() == stage::ControlKind::Input) {
        // The cast relies on the kind check just above.
        out["edit"] = describeEdit(*static_cast<const stage::InputField*>(object));
    }
    // Set after the control's own values, so none of them can replace it.
    out["ok"] = true;
    return out;
}

// Tells which parts of a field's line edit show, as [x, y, width, height] in stage coordinates. A
// mask made of two rectangles gives two entries, and a hidden line edit gives none.
QJsonObject AutomationDriver::describeEdit(const stage::InputField& field) const {
    m_widget.syncInputs();
    const QLineEdit* edit = m_widget.lineEditFor(&field);
    if (!edit) {
        return QJsonObject{{"visible", false}, {"region", QJsonArray{}}};
    }
    // An empty mask means in Qt that no mask is set, so the whole widget shows.
    const QRegion shown = edit->mask().isEmpty() ? QRegion(edit->rect()) : edit->mask();
    const QTransform toDesign = m_widget.designToWidget().inverted();
    QJsonArray region;
    if (edit->isVisible()) {
        for (const QRect& r : shown.translated(edit->pos())) {
            // The region is in widget pixels. With a transform that only doubles sizes, the
            // rectangle 100, 40, 200, 30 becomes 50, 20, 100, 15.
            const QRectF d = toDesign.mapRect(QRectF(r));
            region.append(QJsonArray{d.x(), d.y(), d.width(), d.height()});
        }
    }
    return QJsonObject{{"visible", edit->isVisible()}, {"region", region}};
}

QJsonObject AutomationDriver::tree() {
    const stage::Clip* root = m_widget.stage().root();
    if (!root) {
        return failure("the stage has no root clip");
    }
    QJsonObject out = success();
    out["root"] = describe(*root, true);
    return out;
}

// Gives the control when the stage says a pointer can reach it; otherwise nullptr, with the reason
// in error.
const stage::DisplayObject* AutomationDriver::reachable(const std::string& path, QString& error) const {
    stage::Stage& stage = m_widget.stage();
    const stage::DisplayObject* object = stage.findByPath(path);
    if (!object) {
        error = "no control at " + QString::fromStdString(path);
        return nullptr;
    }
    if (stage.reachable(object)) {
        return object;
    }
    // From here on only the reason is sought, the plainest first: a hidden control is reported as
    // hidden, not as covered.
    if (!object->isShown()) {
        error = QString::fromStdString(path) + " is not shown";
        return nullptr;
    }
    // Tests the centre because that is where press, wheel and drag aim.
    const stage::DisplayObject* hit = stage.hitTest(object->globalBounds().centre());
    const stage::DisplayObject* modal = stage.modalOwner();
    // With a modal open, a miss is put down to the modal; when something was hit, that control is
    // named instead.
    if (!hit && modal) {
        error =
            QString::fromStdString(path) + " lies behind the open " + QString::fromStdString(modal->path());
        return nullptr;
    }
    error = QString::fromStdString(path) + " is covered" +
            (hit ? " by " + QString::fromStdString(hit->path()) : QString(" (nothing takes the tap there)"));
    return nullptr;
}

// Lets a line edit or other child widget over the stage take the event, as it would from a real
// pointer. Where no child lies, the stage widget takes it.
QWidget* AutomationDriver::receiverAt(QPointF widgetPoint) const {
    QWidget* child = m_widget.childAt(widgetPoint.toPoint());
    return child ? child : &m_widget;
}

// buttons is the set held down after the event: the left button for a press or a move, none for a
// release. The event is delivered before this returns, so it can live on the stack.
void AutomationDriver::sendMouse(QWidget* receiver, QEvent::Type type, QPointF widgetPoint,
                                 Qt::MouseButtons buttons) {
    const QPointF local = receiver->mapFrom(&m_widget, widgetPoint);
    QMouseEvent event(type, local, receiver->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &event);
}

// Gives the control's centre in widget coordinates, or nullopt with error filled in.
std::optional<QPointF> AutomationDriver::aimAt(const std::string& path, QString& error) const {
    const stage::DisplayObject* object = reachable(path, error);
    if (!object) {
        return std::nullopt;
    }
    // The line edits must lie where the stage now has its fields, as they do by the time a fan taps.
    m_widget.syncInputs();
    return m_widget.toWidget(object->globalBounds().centre());
}

QJsonObject AutomationDriver::press(const std::string& path) {
    QString error;
    const auto aim = aimAt(path, error);
    if (!aim) {
        return failure(error);
    }
    const QPointF point = *aim;
    // Looked up once and used for both events, so the release goes to the widget that took the
    // press.
    QWidget* receiver = receiverAt(point);
    sendMouse(receiver, QEvent::MouseButtonPress, point, Qt::LeftButton);
    sendMouse(receiver, QEvent::MouseButtonRelease, point, Qt::NoButton);
    QJsonObject out = success();
    if (auto* edit = qobject_cast<QLineEdit*>(receiver)) {
        // A click gives a line edit the keyboard; events sent by hand do not do that by themselves.
        edit->setFocus(Qt::MouseFocusReason);
        out["took"] = "line edit";
    } else {
        // For any other child widget the answer carries its Qt class name, which shows what took
        // the press in the control's place.
        out["took"] = receiver == &m_widget ? "stage" : receiver->metaObject()->className();
    }
    return out;
}

QJsonObject AutomationDriver::wheel(const std::string& path, double delta) {
    QString error;
    const auto aim = aimAt(path, error);
    if (!aim) {
        return failure(error);
    }
    QWidget* receiver = receiverAt(*aim);
    const QPointF local = receiver->mapFrom(&m_widget, *aim);
    // Qt counts 120 units for one notch of a wheel, and kWheelStep is the delta that makes one
    // notch: half a kWheelStep gives 60, two give 240. The sign of delta is kept.
    const QPoint angle(0, static_cast<int>(std::lround(delta / StageWidget::kWheelStep * 120)));
    QWheelEvent event(local, receiver->mapToGlobal(local), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(receiver, &event);
    return success();
}

// Does not go through reachable(): what counts here is whether the field's line edit is visible
// once the inputs are synced.
QJsonObject AutomationDriver::type(const std::string& path, const QString& text) {
    const stage::DisplayObject* object = m_widget.stage().findByPath(path);
    if (!object || object->kind() != stage::ControlKind::Input) {
        return failure("no input at " + QString::fromStdString(path));
    }
    if (!object->isShown()) {
        return failure(QString::fromStdString(path) + " is not shown");
    }
    const auto* field = static_cast<const stage::InputField*>(object);
    m_widget.syncInputs();
    QLineEdit* edit = m_widget.lineEditFor(field);
    if (!edit) {
        return failure("no line edit over " + QString::fromStdString(path));
    }
    if (!edit->isVisible()) {
        // A fan cannot reach a field that something drawn over it hides whole.
        return failure(QString::fromStdString(path) + " is covered");
    }
    edit->setFocus(Qt::OtherFocusReason);
    // What is typed replaces what the field held, as after select-all.
    edit->selectAll();
    // Empty text sends nothing in the loop below, so a Backspace removes the selection and clears
    // the field.
    if (text.isEmpty()) {
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(edit, &erase);
    }
    // A run of printable characters goes as one key event, as an input method commits a word: the line
    // edit inserts it at once, where one event per character would lay the whole text out again each time.
    // Other characters go one by one, as the keys they are. Surrogates count as printable, so a character
    // outside the Basic Multilingual Plane (two UTF-16 units) is never split: either half alone is no text
    // a line edit takes.
    for (qsizetype start = 0; start < text.size();) {
        // Collects a printable run from start on: "ab", a tab and "cd" go as three pieces, "ab",
        // the tab and "cd".
        qsizetype end = start;
        while (end < text.size() && (text.at(end).isPrint() || text.at(end).isSurrogate())) {
            ++end;
        }
        // When no run was found, one character is taken, so a piece is never empty and the loop
        // always advances.
        const QString piece = end > start ? text.mid(start, end - start) : text.mid(start, 1);
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, piece);
        QCoreApplication::sendEvent(edit, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, piece);
        QCoreApplication::sendEvent(edit, &up);
        start += piece.size();
    }
    QJsonObject out = success();
    // Read back from the stage's field instead of echoing the command, so the caller sees what the
    // field really holds.
    out["text"] = QString::fromStdString(field->text());
    return out;
}

QJsonObject AutomationDriver::tap(double x, double y) {
    // Wherever the point lies, and whatever covers it: what a real pointer there would do.
    m_widget.syncInputs();
    // x and y are stage coordinates, like the bounds that get() reports. Success says only that
    // the events were sent.
    const QPointF point = m_widget.toWidget(stage::Point{x, y});
    QWidget* receiver = receiverAt(point);
    sendMouse(receiver, QEvent::MouseButtonPress, point, Qt::LeftButton);
    sendMouse(receiver, QEvent::MouseButtonRelease, point, Qt::NoButton);
    return success();
}

// The path is empty when nothing on the stage has the focus, which is no failure.
QJsonObject AutomationDriver::focus() const {
    const stage::DisplayObject* focused = m_widget.stage().focused();
    QJsonObject out = success();
    out["path"] = focused ? QString::fromStdString(focused->path()) : QString();
    return out;
}

// Events go to the stage widget itself, not to a line edit that has the keyboard; type() is the
// way to fill a field.
QJsonObject AutomationDriver::key(int characterCode, bool shift) {
    const Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    int qtKey = StageWidget::qtKeyOf(characterCode);
    QString text;
    if (qtKey == Qt::Key_Tab && shift) {
        // Qt reports Shift+Tab as a key of its own, so plain Tab with a modifier would not match
        // what a keyboard sends.
        qtKey = Qt::Key_Backtab;
    } else if (qtKey == Qt::Key_Return) {
        text = "\r";
    } else if (qtKey == 0) {
        // 0 from qtKeyOf() means that no Qt key stands for the code, so it is sent as text.
        // 0x10FFFF is the last Unicode code point.
        if (characterCode <= 0 || characterCode > 0x10FFFF) {
            return failure("not a character code");
        }
        const char32_t character = static_cast<char32_t>(characterCode);
        // Takes one code point, which becomes two UTF-16 units above 0xFFFF. Shift does not change
        // the text: code 97 stays "a".
        text = QString::fromUcs4(&character, 1);
    }
    QKeyEvent down(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(&m_widget, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(&m_widget, &up);
    return success();
}

// Presses at once and returns; the moves, the release and the answer follow from timer ticks, so
// other commands can run in between.
void AutomationDriver::drag(const std::string& path, double dx, double dy, int durationMs, Answer answer) {
    QString error;
    const stage::DisplayObject* object = reachable(path, error);
    if (!object) {
        answer(failure(error));
        return;
    }
    // Fixed for the whole drag, because the control may move along with the pointer and its bounds
    // would shift.
    const stage::Point start = object->globalBounds().centre();
    m_widget.syncInputs();
    // Like a real pointer, the widget that took the press gets the moves and the release.
    QPointer<QWidget> receiver = receiverAt(m_widget.toWidget(start));
    sendMouse(receiver, QEvent::MouseButtonPress, m_widget.toWidget(start), Qt::LeftButton);
    // Whole steps only, and at least one: 100 ms gives 6 steps, while anything below 32 ms gives
    // 1.
    const int steps = std::max(1, std::max(0, durationMs) / kDragStepMs);
    // Shared so that the lambda, which holds its captures as constants, can still count up.
    auto step = std::make_shared<int>(0);
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(kDragStepMs);
    std::weak_ptr<bool> alive = m_alive;
    QObject::connect(
        timer.get(), &QTimer::timeout, &m_widget,
        [this, alive, timer, step, steps, start, dx, dy, answer, receiver] {
            // The connection is tied to the stage widget, not to the driver, so this test has to
            // come before anything that uses the driver.
            if (alive.expired()) {
                timer->stop();
                return;
            }
            // QPointer turns null once the widget is destroyed, so no event is sent to a dead
            // receiver.
            if (!receiver) {
                timer->stop();
                QTimer::singleShot(0, &m_widget, [timer] { timer->disconnect(); });
                answer(failure("the widget that took the press went away"));
                return;
            }
            ++*step;
            // Measured from the start, so rounding does not add up: with dx 60 and 6 steps, step 3
            // lies at 30 and step 6 at exactly 60.
            const double f = static_cast<double>(*step) / steps;
            // Mapped anew on each tick, so the path follows the stage if the widget is resized
            // during the drag.
            const QPointF at = m_widget.toWidget(stage::Point{start.x + dx * f, start.y + dy * f});
            sendMouse(receiver, QEvent::MouseMove, at, Qt::LeftButton);
            if (*step >= steps) {
                timer->stop();
                // Released where the last move ended, so the release adds no movement.
                sendMouse(receiver, QEvent::MouseButtonRelease, at, Qt::NoButton);
                // The timer holds this lambda; it may not be destroyed from inside it.
                QTimer::singleShot(0, &m_widget, [timer] { timer->disconnect(); });
                answer(success());
            }
        });
    timer->start();
}

// Grabs the whole window that holds the stage, not just the stage widget, and writes PNG whatever
// the file's extension says. width and height are the image's own pixels, which exceed the
// widget's size on a high-density screen.
QJsonObject AutomationDriver::screenshot(const QString& file) {
    if (file.isEmpty()) {
        return failure("screenshot needs a file");
    }
    const QPixmap shot = m_widget.window()->grab();
    if (!shot.save(file, "PNG")) {
        return failure("cannot write " + file);
    }
    QJsonObject out = success();
    out["file"] = file;
    out["width"] = shot.width();
    out["height"] = shot.height();
    return out;
}

// The returned function holds a bare pointer to this driver and must not be called once the driver
// is gone.
AutomationPort::Commands AutomationDriver::commands() {
    return [this](const QJsonObject& command, Answer answer) { run(command, std::move(answer)); };
}

} // namespace qtplatform
