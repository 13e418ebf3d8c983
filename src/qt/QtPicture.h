#pragma once

#include "platform/Picture.h"
#include "qt/WantedPictureSize.h"

#include <QImage>

#include <memory>

namespace qtplatform {

// A decoded picture as the Qt renderer draws it. A live stream's picture may come already scaled to the size
// it is drawn at: it keeps its source's size (what the logic sees and proportions follow) and the channel on
// which the drawing code tells the stream's worker that size.
// Header-only: the media module's video players make them too, and carry no copy of this library.
class QtPicture : public platform::Picture {
public:
    explicit QtPicture(QImage image) : m_image(std::move(image)), m_sourceSize(m_image.size()) {}
    QtPicture(QImage image, QSize sourceSize, std::shared_ptr<WantedPictureSize> wanted)
        : m_image(std::move(image)), m_sourceSize(sourceSize), m_wanted(std::move(wanted)) {}
    int widthPx() const override { return m_sourceSize.width(); }
    int heightPx() const override { return m_sourceSize.height(); }
    const QImage& image() const { return m_image; }
    QSize sourceSize() const { return m_sourceSize; }
    // Null for pictures that are drawn at their own size, whatever it is.
    WantedPictureSize* wantedSize() const { return m_wanted.get(); }

private:
    QImage m_image;
    QSize m_sourceSize;
    std::shared_ptr<WantedPictureSize> m_wanted;
};

} // namespace qtplatform
