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

constexpr int kDragStepMs = 16;

QJsonArray toArray(const std::vector<std::string>& lines) {
    QJsonArray out;
    for (const auto& line : lines) {
        out.append(QString::fromStdString(line));
    }
    return out;
}

constexpr int kMaxDragMs = 60000;

QJsonValue toJson(const stage::AutomationValue& value) {
    struct Convert {
        QJsonValue operator()(bool b) const { return b; }
        QJsonValue operator()(double d) const { return d; }
        QJsonValue operator()(const std::string& text) const { return QString::fromStdString(text); }
        QJsonValue operator()(const std::vector<std::string>& lines) const { return toArray(lines); }
    };
    return std::visit(Convert{}, value);
}

QJsonObject success() {
    return QJsonObject{{"ok", true}};
}

bool isFiniteNumber(const QJsonValue& value) {
    return value.isDouble() && std::isfinite(value.toDouble());
}

bool isWholeNumber(const QJsonValue& value) {
    return isFiniteNumber(value) && std::floor(value.toDouble()) == value.toDouble();
}

// The commands that name a control, and what each needs beside its path.
bool namesAControl(const QString& cmd) {
    return cmd == "get" || cmd == "press" || cmd == "type" || cmd == "drag" || cmd == "wheel";
}

// Why a command's arguments cannot be carried out, or empty text when they can.
QString argumentError(const QString& cmd, const QJsonObject& command) {
    if (namesAControl(cmd) && !command.value("path").isString()) {
        return cmd + " needs a path";
    }
    if (cmd == "type" && !command.value("text").isString()) {
        return "type needs a text";
    }
    if (cmd == "weblink" && !command.value("text").isString()) {
        return "weblink needs the link's text";
    }
    if (cmd == "key" && !isWholeNumber(command.value("code"))) {
        return "key needs a numeric code";
    }
    if (cmd == "drag") {
        if (!isFiniteNumber(command.value("dx")) || !isFiniteNumber(command.value("dy"))) {
            return "drag needs numeric dx and dy";
        }
        const QJsonValue ms = command.value("ms");
        if (!ms.isUndefined() && (!isWholeNumber(ms) || ms.toDouble() < 0 || ms.toDouble() > kMaxDragMs)) {
            return "drag ms must be a whole number from 0 to " + QString::number(kMaxDragMs);
        }
    }
    if (cmd == "tap" && (!isFiniteNumber(command.value("x")) || !isFiniteNumber(command.value("y")))) {
        return "tap needs numeric x and y";
    }
    if (cmd == "screenshot" && !command.value("file").isString()) {
        return "screenshot needs a file";
    }
    return {};
}

} // namespace

AutomationDriver::AutomationDriver(StageWidget& widget, QtPlatform& platform)
    : m_widget(widget), m_platform(platform) {}

AutomationDriver::~AutomationDriver() {
    *m_alive = false;
}

QJsonObject AutomationDriver::failure(const QString& error) {
    return QJsonObject{{"ok", false}, {"error", error}};
}

void AutomationDriver::run(const QJsonObject& command, Answer answer) {
    const QString cmd = command.value("cmd").toString();
    const std::string path = command.value("path").toString().toStdString();
    if (const QString error = argumentError(cmd, command); !error.isEmpty()) {
        answer(failure(error));
        return;
    }
    if (cmd == "get") {
        answer(get(path));
    } else if (cmd == "tree") {
        answer(tree());
    } else if (cmd == "press") {
        answer(press(path));
    } else if (cmd == "type") {
        answer(type(path, command.value("text").toString()));
    } else if (cmd == "key") {
        answer(key(command.value("code").toInt(), command.value("shift").toBool(false)));
    } else if (cmd == "tap") {
        answer(tap(command.value("x").toDouble(), command.value("y").toDouble()));
    } else if (cmd == "focus") {
        answer(focus());
    } else if (cmd == "drag") {
        drag(path, command.value("dx").toDouble(), command.value("dy").toDouble(),
             command.value("ms").toInt(0), std::move(answer));
    } else if (cmd == "wheel") {
        if (!command.value("delta").isDouble()) {
            answer(failure("wheel needs a numeric delta"));
            return;
        }
        answer(wheel(path, command.value("delta").toDouble()));
    } else if (cmd == "screenshot") {
        answer(screenshot(command.value("file").toString()));
    } else if (cmd == "opened") {
        QJsonObject out = success();
        out["pages"] = toArray(m_platform.browser.opened());
        answer(out);
    } else if (cmd == "log") {
        QJsonObject out = success();
        out["lines"] = toArray(m_platform.log.lines());
        answer(out);
    } else if (cmd == "pageviews") {
        QJsonObject out = success();
        out["pageviews"] = toArray(m_platform.analytics.pageViews());
        answer(out);
    } else if (cmd == "sounds") {
        answer(sounds());
    } else if (cmd == "webview") {
        answer(webView());
    } else if (cmd == "weblink") {
        EngineEmbeddedView* embedded = m_platform.embeddedWebViews.current();
        if (!embedded || !embedded->isOpen()) {
            answer(failure("no embedded web view is open"));
            return;
        }
        std::weak_ptr<bool> alive = m_alive;
        embedded->clickLink(command.value("text").toString(), [alive, answer](const QString& error) {
            if (!alive.expired()) {
                answer(error.isEmpty() ? success() : failure(error));
            }
        });
    } else if (cmd == "webback") {
        EngineWebView* view = m_platform.richWebViews.current();
        if (!view || !view->isOpen()) {
            answer(failure("no rich web view is open"));
            return;
        }
        view->pressBackKey();
        answer(success());
    } else if (cmd == "quit") {
        answer(success());
        m_platform.lifecycle.quit();
    } else {
        answer(failure(cmd.isEmpty() ? "no cmd given" : "unknown cmd: " + cmd));
    }
}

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

QJsonObject AutomationDriver::webView() const {
    const EngineWebView* view = m_platform.richWebViews.current();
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

QJsonObject AutomationDriver::get(const std::string& path) {
    const stage::DisplayObject* object = m_widget.stage().findByPath(path);
    if (!object) {
        return failure("no control at " + QString::fromStdString(path));
    }
    QJsonObject out = describe(*object, false);
    if (object->kind() == stage::ControlKind::Input) {
        out["edit"] = describeEdit(*static_cast<const stage::InputField*>(object));
    }
    out["ok"] = true;
    return out;
}

QJsonObject AutomationDriver::describeEdit(const stage::InputField& field) const {
    m_widget.syncInputs();
    const QLineEdit* edit = m_widget.lineEditFor(&field);
    if (!edit) {
        return QJsonObject{{"visible", false}, {"region", QJsonArray{}}};
    }
    const QRegion shown = edit->mask().isEmpty() ? QRegion(edit->rect()) : edit->mask();
    const QTransform toDesign = m_widget.designToWidget().inverted();
    QJsonArray region;
    if (edit->isVisible()) {
        for (const QRect& r : shown.translated(edit->pos())) {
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

const stage::DisplayObject* AutomationDriver::reachable(const std::string& path, QString& error) const {
    stage::Stage& stage = m_widget.stage();
    const stage::DisplayObject* object = stage.findByPath(path);
    if (!object) {
        error = "no control at " + QString::fromStdString(path);
        return nullptr;
    }
    if (!object->isShown()) {
        error = QString::fromStdString(path) + " is not shown";
        return nullptr;
    }
    const stage::Point centre = object->globalBounds().centre();
    const stage::DisplayObject* hit = stage.hitTest(centre);
    for (const stage::DisplayObject* o = hit; o; o = o->parent()) {
        if (o == object) {
            return object;
        }
    }
    const stage::DisplayObject* modal = stage.modalOwner();
    if (!hit && modal) {
        error =
            QString::fromStdString(path) + " lies behind the open " + QString::fromStdString(modal->path());
        return nullptr;
    }
    error = QString::fromStdString(path) + " is covered" +
            (hit ? " by " + QString::fromStdString(hit->path()) : QString(" (nothing takes the tap there)"));
    return nullptr;
}

QWidget* AutomationDriver::receiverAt(QPointF widgetPoint) const {
    QWidget* child = m_widget.childAt(widgetPoint.toPoint());
    return child ? child : &m_widget;
}

void AutomationDriver::sendMouse(QWidget* receiver, QEvent::Type type, QPointF widgetPoint,
                                 Qt::MouseButtons buttons) {
    const QPointF local = receiver->mapFrom(&m_widget, widgetPoint);
    QMouseEvent event(type, local, receiver->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(receiver, &event);
}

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
    QWidget* receiver = receiverAt(point);
    sendMouse(receiver, QEvent::MouseButtonPress, point, Qt::LeftButton);
    sendMouse(receiver, QEvent::MouseButtonRelease, point, Qt::NoButton);
    QJsonObject out = success();
    if (auto* edit = qobject_cast<QLineEdit*>(receiver)) {
        // A click gives a line edit the keyboard; events sent by hand do not do that by themselves.
        edit->setFocus(Qt::MouseFocusReason);
        out["took"] = "line edit";
    } else {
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
    const QPoint angle(0, static_cast<int>(std::lround(delta / StageWidget::kWheelStep * 120)));
    QWheelEvent event(local, receiver->mapToGlobal(local), QPoint(), angle, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(receiver, &event);
    return success();
}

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
        qsizetype end = start;
        while (end < text.size() && (text.at(end).isPrint() || text.at(end).isSurrogate())) {
            ++end;
        }
        const QString piece = end > start ? text.mid(start, end - start) : text.mid(start, 1);
        QKeyEvent down(QEvent::KeyPress, 0, Qt::NoModifier, piece);
        QCoreApplication::sendEvent(edit, &down);
        QKeyEvent up(QEvent::KeyRelease, 0, Qt::NoModifier, piece);
        QCoreApplication::sendEvent(edit, &up);
        start += piece.size();
    }
    QJsonObject out = success();
    out["text"] = QString::fromStdString(field->text());
    return out;
}

QJsonObject AutomationDriver::tap(double x, double y) {
    // Wherever the point lies, and whatever covers it: what a real pointer there would do.
    m_widget.syncInputs();
    const QPointF point = m_widget.toWidget(stage::Point{x, y});
    QWidget* receiver = receiverAt(point);
    sendMouse(receiver, QEvent::MouseButtonPress, point, Qt::LeftButton);
    sendMouse(receiver, QEvent::MouseButtonRelease, point, Qt::NoButton);
    return success();
}

QJsonObject AutomationDriver::focus() const {
    const stage::DisplayObject* focused = m_widget.stage().focused();
    QJsonObject out = success();
    out["path"] = focused ? QString::fromStdString(focused->path()) : QString();
    return out;
}

QJsonObject AutomationDriver::key(int characterCode, bool shift) {
    int qtKey = 0;
    QString text;
    Qt::KeyboardModifiers modifiers = shift ? Qt::ShiftModifier : Qt::NoModifier;
    switch (characterCode) {
    case 13:
        qtKey = Qt::Key_Return;
        text = "\r";
        break;
    case 27:
        qtKey = Qt::Key_Escape;
        break;
    case 8:
        qtKey = Qt::Key_Backspace;
        break;
    case 9:
        qtKey = shift ? Qt::Key_Backtab : Qt::Key_Tab;
        break;
    case 127:
        qtKey = Qt::Key_Delete;
        break;
    default:
        if (characterCode <= 0 || characterCode > 0x10FFFF) {
            return failure("not a character code");
        }
        {
            const char32_t character = static_cast<char32_t>(characterCode);
            text = QString::fromUcs4(&character, 1);
            break;
        }
    }
    QKeyEvent down(QEvent::KeyPress, qtKey, modifiers, text);
    QCoreApplication::sendEvent(&m_widget, &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, modifiers, text);
    QCoreApplication::sendEvent(&m_widget, &up);
    return success();
}

void AutomationDriver::drag(const std::string& path, double dx, double dy, int durationMs, Answer answer) {
    QString error;
    const stage::DisplayObject* object = reachable(path, error);
    if (!object) {
        answer(failure(error));
        return;
    }
    const stage::Point start = object->globalBounds().centre();
    m_widget.syncInputs();
    // Like a real pointer, the widget that took the press gets the moves and the release.
    QPointer<QWidget> receiver = receiverAt(m_widget.toWidget(start));
    sendMouse(receiver, QEvent::MouseButtonPress, m_widget.toWidget(start), Qt::LeftButton);
    const int steps = std::max(1, std::max(0, durationMs) / kDragStepMs);
    auto step = std::make_shared<int>(0);
    auto timer = std::make_shared<QTimer>();
    timer->setInterval(kDragStepMs);
    std::weak_ptr<bool> alive = m_alive;
    QObject::connect(
        timer.get(), &QTimer::timeout, &m_widget,
        [this, alive, timer, step, steps, start, dx, dy, answer, receiver] {
            if (alive.expired()) {
                timer->stop();
                return;
            }
            if (!receiver) {
                timer->stop();
                QTimer::singleShot(0, &m_widget, [timer] { timer->disconnect(); });
                answer(failure("the widget that took the press went away"));
                return;
            }
            ++*step;
            const double f = static_cast<double>(*step) / steps;
            const QPointF at = m_widget.toWidget(stage::Point{start.x + dx * f, start.y + dy * f});
            sendMouse(receiver, QEvent::MouseMove, at, Qt::LeftButton);
            if (*step >= steps) {
                timer->stop();
                sendMouse(receiver, QEvent::MouseButtonRelease, at, Qt::NoButton);
                // The timer holds this lambda; it may not be destroyed from inside it.
                QTimer::singleShot(0, &m_widget, [timer] { timer->disconnect(); });
                answer(success());
            }
        });
    timer->start();
}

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

} // namespace qtplatform
