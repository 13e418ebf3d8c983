#pragma once

#include "platform/stage/AppBody.h"

#include <QtPlugin>

#include <memory>

namespace qtplatform {

// The root object of an app module's library: what QPluginLoader hands QtModuleLoader. A module is a Qt
// plugin whose metadata names ARTIST_APP_MODULE_IID and whose root object implements this interface; it
// links the app's shared core (artist-core), so the body's clips share the stage's types with the app.
// Its entry point is one small class (see qt/app/AlbumModule.h):
//
//   class AlbumModule : public QObject, public qtplatform::AppModule {
//       Q_OBJECT
//       Q_PLUGIN_METADATA(IID ARTIST_APP_MODULE_IID)
//       Q_INTERFACES(qtplatform::AppModule)
//   public:
//       std::shared_ptr<const stage::AppBody> body() override { return app::albumAppBody(); }
//   };
class AppModule {
public:
    virtual ~AppModule() = default;
    // The body the module provides. Called once per run, on the event thread.
    virtual std::shared_ptr<const stage::AppBody> body() = 0;
};

} // namespace qtplatform

#define ARTIST_APP_MODULE_IID "app.artist.AppModule/1"
Q_DECLARE_INTERFACE(qtplatform::AppModule, ARTIST_APP_MODULE_IID)
