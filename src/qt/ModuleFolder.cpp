/*
 * Looks at the disk on each call: the installed path wins if it is a directory, else the
 * executable's own folder is used.
 */
#include "qt/ModuleFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qtplatform {

QString moduleFolder() {
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const QString installed =
        QDir::cleanPath(executableFolder + QStringLiteral("/") + QStringLiteral(ARTIST_MODULE_DIR_FROM_EXE));
    return QFileInfo(installed).isDir() ? installed : executableFolder;
}

} // namespace qtplatform
