#pragma once

#include "qt/AppModule.h"

#include <QObject>

namespace qtplatform {

// The album app module's entry point: the root object of its library, giving the album app's body.
class AlbumModule : public QObject, public AppModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ARTIST_APP_MODULE_IID)
    Q_INTERFACES(qtplatform::AppModule)

public:
    std::shared_ptr<const stage::AppBody> body() override;
};

} // namespace qtplatform
