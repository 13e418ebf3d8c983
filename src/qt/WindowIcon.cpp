#include "qt/WindowIcon.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace qtplatform {

// Each size is read by the PNG reader alone: a reader left to guess, as QIcon's own would be, loads every
// image plugin, and the SVG one brings Qt SVG.
QIcon WindowIcon::load() {
    QIcon icon;
    const QDir sizes(QStringLiteral(":/window-icon"));
    for (const QString& name : sizes.entryList(QDir::Files)) {
        QImageReader reader(sizes.filePath(name), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull()) {
            icon.addPixmap(QPixmap::fromImage(image));
        }
    }
    return icon;
}

} // namespace qtplatform
