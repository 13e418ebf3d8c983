#include "qt/live/PictureBufferPool.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using qtplatform::PictureBufferPool;

TEST(PictureBufferPoolTest, aPicturesBufferServesTheNextPictureOnceItsLastCopyGoes) {
    auto pool = std::make_shared<PictureBufferPool>();
    QImage first = pool->take(QSize(48, 36));
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.format(), QImage::Format_RGB32);
    first.fill(Qt::red);
    const uchar* firstBytes = first.constBits();
    QImage held = first; // a copy, as the feed and a view hold one
    first = QImage();
    EXPECT_EQ(pool->kept(), 0u) << "a copy still shows it";
    QImage second = pool->take(QSize(48, 36));
    EXPECT_NE(second.constBits(), firstBytes);
    EXPECT_EQ(held.pixelColor(47, 35), QColor(Qt::red));
    held = QImage();
    EXPECT_EQ(pool->kept(), 1u);
    EXPECT_EQ(pool->take(QSize(48, 36)).constBits(), firstBytes);

    // Another size: the kept buffers go, and one of the old size coming back is not kept.
    QImage small = pool->take(QSize(10, 10));
    second = QImage();
    EXPECT_EQ(pool->kept(), 0u);
    small = QImage();
    EXPECT_EQ(pool->kept(), 1u);
}

TEST(PictureBufferPoolTest, aPictureOutlivesItsPool) {
    auto pool = std::make_shared<PictureBufferPool>();
    QImage picture = pool->take(QSize(16, 8));
    pool.reset();
    picture.fill(Qt::blue);
    EXPECT_EQ(picture.pixelColor(15, 7), QColor(Qt::blue));
    picture = QImage(); // its buffer is freed, not handed to a pool that is gone
}

} // namespace
