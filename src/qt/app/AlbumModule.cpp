/*
 * Hands the album app's shared body to whoever loads the module.
 */
#include "qt/app/AlbumModule.h"

#include "app/AlbumApp.h"

namespace qtplatform {

std::shared_ptr<const stage::AppBody> AlbumModule::body() {
    return app::albumAppBody();
}

} // namespace qtplatform
