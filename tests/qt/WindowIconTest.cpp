// The window icon comes from the PNGs the build rendered into the resources, and reading them loads neither
// Qt SVG nor any image plugin. (Each test runs in a process of its own, so the map is this test's alone.)

#include "qt/WindowIcon.h"

#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

bool mapped(const std::string& name) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        if (line.find(name) != std::string::npos) {
            return true;
        }
    }
    return false;
}

TEST(WindowIconTest, isTheRenderedPngsReadWithoutAnyImagePlugin) {
    const QIcon icon = qtplatform::WindowIcon::load();
    ASSERT_FALSE(icon.availableSizes().isEmpty());
    for (const QSize& size : icon.availableSizes()) {
        SCOPED_TRACE(size.width());
        EXPECT_EQ(size.width(), size.height());
        // Drawn, not an empty square: the middle of the icon is opaque.
        const QImage image = icon.pixmap(size).toImage();
        EXPECT_GT(qAlpha(image.pixel(size.width() / 2, size.height() / 2)), 0);
    }
    for (const char* unused : {"libQt6Svg", "libqsvg", "libqgif", "libqico", "libqjpeg"}) {
        EXPECT_FALSE(mapped(unused)) << unused;
    }
}

} // namespace
