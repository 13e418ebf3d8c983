#pragma once

#include "platform/stage/Stage.h"
#include "qt/AutomationPort.h"
#include "qt/QtPlatform.h"
#include "qt/StageWidget.h"

#include <QEvent>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qtplatform {

// Carries out automation commands on a running stage, through the same paths a fan's input takes: taps,
// drags and wheel turns are Qt events at the mapped position, delivered to the widget a real pointer would
// reach there (a line edit over the point takes it, unless its mask leaves the point out; otherwise the stage
// widget); typing is key events in the field's line edit. Paths are instance names from the outermost clip
// joined by "/". An input's description tells where its line edit shows ("edit": visible, and the shown
// region's rectangles in design units); a scroll view's tells its scrollOffset and maxScrollOffset, a row
// list's its rowCount, a text list's its firstVisibleRow.
//
// "sounds" reports every live sound of the platform's sound factory.
//
// "webview" reports the rich web view on top and "webback" presses its back key; "weblink" clicks the link
// with a given text in the embedded view.
//
// Every answer has "ok", and "error" when it is false. Commands that take time (drag) answer later; each
// command answers exactly once.
class AutomationDriver {
public:
    using Answer = std::function<void(const QJsonObject&)>;

    AutomationDriver(StageWidget& widget, QtPlatform& platform);
    ~AutomationDriver();

    // Carries out one command: its "cmd" names a row of the command table (AutomationDriver.cpp), whose
    // arguments are checked before its handler runs.
    void run(const QJsonObject& command, Answer answer);
    // run(), for the automation port.
    AutomationPort::Commands commands();

    // The pieces, also used by the tour.
    QJsonObject get(const std::string& path);
    QJsonObject tree();
    QJsonObject press(const std::string& path);
    QJsonObject type(const std::string& path, const QString& text);
    QJsonObject key(int characterCode, bool shift = false);
    QJsonObject tap(double x, double y);
    QJsonObject focus() const;
    void drag(const std::string& path, double dx, double dy, int durationMs, Answer answer);
    // Turns the wheel over the control's centre by delta design units (positive shows what lies above).
    QJsonObject wheel(const std::string& path, double delta);
    QJsonObject screenshot(const QString& file);
    // The rich web view on top: {"open", "url", "canGoBack"}.
    QJsonObject webView() const;
    QJsonObject describe(const stage::DisplayObject& object, bool withChildren) const;
    // Every live sound: {"url", "state", "positionMs", "loadedMs", "bytesLoaded", "bytesTotal", "volume",
    // "pan", "peakLeft", "peakRight"}.
    QJsonObject sounds() const;
    // The pages handed to the system browser, the debug log's lines, and the page views tracked.
    QJsonObject opened() const;
    QJsonObject logLines() const;
    QJsonObject pageViews() const;
    // Clicks the link with that text in the embedded web view; answers once the page has tried.
    void webLink(const QString& text, const Answer& answer);
    // Presses the back key of the rich web view on top.
    QJsonObject webBack();
    // Answers, then ends the app.
    void quit(const Answer& answer);
    // "loading", "playing", "stopped" (paused or idle), "ended", "failed".
    static QString soundStateName(platform::PlaybackPhase phase);

    static QJsonObject failure(const QString& error);

private:
    // The object if a tap at its centre would reach it; otherwise an error.
    const stage::DisplayObject* reachable(const std::string& path, QString& error) const;
    // The widget point a tap on the control aims at: its centre, when a tap there would reach it.
    std::optional<QPointF> aimAt(const std::string& path, QString& error) const;
    // The widget a real pointer at that point of the stage widget reaches.
    QWidget* receiverAt(QPointF widgetPoint) const;
    void sendMouse(QWidget* receiver, QEvent::Type type, QPointF widgetPoint, Qt::MouseButtons buttons);
    QJsonObject describeEdit(const stage::InputField& field) const;

    StageWidget& m_widget;
    QtPlatform& m_platform;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qtplatform
