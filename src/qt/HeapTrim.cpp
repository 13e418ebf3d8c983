/*
 * Keeps one single-shot timer on the application object; each soon() restarts it, and its timeout
 * calls malloc_trim and counts the trim.
 */
#include "qt/HeapTrim.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <malloc.h>

namespace qtplatform {

namespace {

int s_trims = 0;

QTimer* trimTimer() {
    // The application owns the timer; the QPointer turns null when it is destroyed, so no stale
    // pointer is left.
    static QPointer<QTimer> timer;
    QCoreApplication* app = QCoreApplication::instance();
    if (!timer && app) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(HeapTrim::kDelayMs);
        QObject::connect(timer, &QTimer::timeout, timer, [] {
            ::malloc_trim(0);
            ++s_trims;
        });
    }
    return timer;
}

} // namespace

void HeapTrim::soon() {
    if (QTimer* timer = trimTimer()) {
        timer->start();
    }
}

int HeapTrim::trimsDone() {
    return s_trims;
}

bool HeapTrim::pending() {
    const QTimer* timer = trimTimer();
    return timer && timer->isActive();
}

} // namespace qtplatform
