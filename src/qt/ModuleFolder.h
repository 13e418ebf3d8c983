#pragma once

#include <QString>

namespace qtplatform {

// The folder of the app's modules (the album app, the web engine) and of its shared core: beside the
// executable in a build tree, the installation's library folder (ARTIST_MODULE_DIR_FROM_EXE from the
// executable's folder) once installed.
QString moduleFolder();

} // namespace qtplatform
