#include "qt/QtLifecycle.h"

#include <QCoreApplication>

namespace qtplatform {

void QtLifecycle::quit() {
    m_quitRequested = true;
    // Queued, so that a quit asked before the loop runs, or from inside a handler, still ends it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

} // namespace qtplatform
