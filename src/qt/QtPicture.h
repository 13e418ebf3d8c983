#pragma once

#include "platform/Picture.h"

#include <QImage>

namespace qtplatform {

// A decoded picture as the Qt renderer draws it.
class QtPicture : public platform::Picture {
public:
    explicit QtPicture(QImage image) : m_image(std::move(image)) {}
    int widthPx() const override { return m_image.width(); }
    int heightPx() const override { return m_image.height(); }
    const QImage& image() const { return m_image; }

private:
    QImage m_image;
};

} // namespace qtplatform
