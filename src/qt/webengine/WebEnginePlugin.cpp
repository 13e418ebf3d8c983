/*
 * Reports the web engine's version as text, Qt WebEngine's own with its Chromium's in parentheses,
 * and hands the same text to each session it creates.
 */
#include "qt/webengine/WebEnginePlugin.h"

#include "qt/webengine/WebEngineSession.h"

#include <QtWebEngineCore/qtwebenginecoreglobal.h>

namespace qtplatform {

QString WebEnginePlugin::version() const {
    return QString::fromLatin1(qWebEngineVersion()) + " (Chromium " +
           QString::fromLatin1(qWebEngineChromiumVersion()) + ")";
}

std::unique_ptr<RichWebSession> WebEnginePlugin::createSession(QWidget& window) {
    return std::make_unique<WebEngineSession>(window, version().toStdString());
}

} // namespace qtplatform
