#pragma once

#include "qt/LiveMediaEngine.h"

#include <QObject>

namespace qtplatform {

// The root object of the live media module: what QPluginLoader hands the main library.
class LiveMediaPlugin : public QObject, public LiveMediaEngine {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ARTIST_LIVE_MEDIA_ENGINE_IID)
    Q_INTERFACES(qtplatform::LiveMediaEngine)

public:
    QString version() const override;
    void runWorker(std::string address, std::shared_ptr<RtmpOrders> orders,
                   std::shared_ptr<RtmpWorkerSink> sink) override;
};

} // namespace qtplatform
