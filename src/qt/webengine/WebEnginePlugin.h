#pragma once

#include "qt/RichWebEngine.h"

#include <QObject>

namespace qtplatform {

// The root object of the web engine module: what QPluginLoader hands the main library.
class WebEnginePlugin : public QObject, public RichWebEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ARTIST_RICH_WEB_ENGINE_IID)
    Q_INTERFACES(qtplatform::RichWebEngine)

public:
    QString version() const override;
    std::unique_ptr<RichWebSession> createSession(QWidget& window) override;
};

} // namespace qtplatform
