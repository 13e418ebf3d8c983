#pragma once

#include "platform/stage/Stage.h"
#include "qt/QtPlatform.h"
#include "qt/StageWidget.h"

#include <QEvent>
#include <QJsonObject>

#include <functional>
#include <memory>
#include <string>

namespace qtplatform {

// Carries out automation commands on a running stage, through the same paths a fan's input takes: taps and
// drags are Qt mouse events on the stage widget at the mapped position, typing is key events in the field's
// line edit. Paths are instance names from the outermost clip joined by "/".
//
// "sounds" reports every live sound of the platform's sound factory.
//
// "webview" reports the rich web view on top and "webback" presses its back key.
//
// Every answer has "ok", and "error" when it is false. Commands that take time (drag) answer later; each
// command answers exactly once.
class AutomationDriver {
public:
    using Answer = std::function<void(const QJsonObject&)>;

    AutomationDriver(StageWidget& widget, QtPlatform& platform);
    ~AutomationDriver();

    void run(const QJsonObject& command, Answer answer);

    // The pieces, also used by the tour.
    QJsonObject get(const std::string& path);
    QJsonObject tree();
    QJsonObject press(const std::string& path);
    QJsonObject type(const std::string& path, const QString& text);
    QJsonObject key(int characterCode, bool shift = false);
    QJsonObject tap(double x, double y);
    QJsonObject focus() const;
    void drag(const std::string& path, double dx, double dy, int durationMs, Answer answer);
    QJsonObject screenshot(const QString& file);
    // The rich web view on top: {"open", "url", "canGoBack"}.
    QJsonObject webView() const;
    QJsonObject describe(const stage::DisplayObject& object, bool withChildren) const;
    // Every live sound: {"url", "state", "positionMs", "loadedMs", "bytesLoaded", "bytesTotal", "volume",
    // "pan", "peakLeft", "peakRight"}.
    QJsonObject sounds() const;
    // "loading", "playing", "stopped" (paused or idle), "ended", "failed".
    static QString soundStateName(platform::PlaybackPhase phase);

    static QJsonObject failure(const QString& error);

private:
    // The object if a tap at its centre would reach it; otherwise an error.
    const stage::DisplayObject* reachable(const std::string& path, QString& error) const;
    void sendMouse(QEvent::Type type, QPointF widgetPoint, Qt::MouseButtons buttons);

    StageWidget& m_widget;
    QtPlatform& m_platform;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace qtplatform
