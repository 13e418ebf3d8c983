/*
 * Serves small pictures and bad replies from a local HTTP server and loads each through the real
 * client and picture loader. The images are encoded in memory first, then the routes are
 * registered, the server is started, and one table of paths is run through a single loader. Each
 * load reports through a callback, with a picture or with null, and the test runs the event loop
 * until it comes. A width of zero in the table marks a path that must give null.
 */
#include "qt/QtPictureLoader.h"

#include "QtTestSupport.h"
#include "platform/fake/Recorders.h"
#include "qt/QtPicture.h"
#include "qt/network/QtHttpClient.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Saves through an in-memory buffer, so no file is needed. The result is binary and may hold zero
// bytes, so it must be used with its size and not as a C string.
std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
}

// A 2 x 1 GIF (Qt reads GIF but cannot write it): one red and one blue pixel.
const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x02, 0x00, 0x01, 0x00, 0x80, 0x00,
                              0x00, 0xff, 0x00, 0x00, 0x00, 0x00, 0xff, 0x2c, 0x00, 0x00, 0x00, 0x00,
                              0x02, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x0a, 0x00, 0x3b};

TEST(PictureLoaderTest, decodesPngJpegGifAndFormatsTheBytesDoNotNameAndRejectsTheRest) {
    // Width and height differ so that swapping them would show in the size checks.
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(0, 200, 0));
    qttest::LocalServer server;
    const std::string png = encoded(image, "PNG");
    const std::string jpeg = encoded(image, "JPEG");
    // The length is passed explicitly because the array contains zero bytes, at which a string
    // built from the pointer alone would end.
    const std::string gif(reinterpret_cast<const char*>(kGif), sizeof kGif);
    // No signature names it: left to the decoder to tell from the bytes.
    const std::string ppm = encoded(image, "PPM");
    server.routes().Get(
        "/p.png", [&](const httplib::Request&, httplib::Response& r) { r.set_content(png, "image/png"); });
    // Served under a misleading name: the bytes decide the format.
    server.routes().Get("/p.png.jpg", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(jpeg, "image/jpeg");
    });
    server.routes().Get(
        "/p.gif", [&](const httplib::Request&, httplib::Response& r) { r.set_content(gif, "image/gif"); });
    server.routes().Get(
        "/p.ppm", [&](const httplib::Request&, httplib::Response& r) { r.set_content(ppm, "image/x-ppm"); });
    server.routes().Get("/junk", [](const httplib::Request&, httplib::Response& r) {
        r.set_content("not a picture", "image/png");
    });
    // The body is a valid PNG, so the null result here comes from the status and not from the
    // bytes.
    server.routes().Get("/gone", [&](const httplib::Request&, httplib::Response& r) {
        r.status = 404;
        r.set_content(png, "image/png");
    });
    // A few kilobytes that would decode to 20 million pixels: refused from the header.
    QImage huge(5000, 4000, QImage::Format_Mono);
    // A uniform picture compresses very well. At one bit a pixel the raw data is about 2.5 MB
    // (5000 / 8 = 625 bytes a row, 4000 rows), and the check below confirms that the file stays
    // under 1 MiB.
    huge.fill(0);
    const std::string hugePng = encoded(huge, "PNG");
    ASSERT_LT(hugePng.size(), 1u << 20);
    server.routes().Get("/huge.png", [&](const httplib::Request&, httplib::Response& r) {
        r.set_content(hugePng, "image/png");
    });
    server.start();

    fake::RecordingLog log;
    qtplatform::QtHttpClient http(log);
    qtplatform::QtPictureLoader loader(http, log);
    struct Case {
        std::string path;
        int width;
        int height;
    };
    for (const Case& c : std::vector<Case>{{"/p.png", 7, 5},
                                           {"/p.png.jpg", 7, 5},
                                           {"/p.gif", 2, 1},
                                           {"/p.ppm", 7, 5},
                                           {"/junk", 0, 0},
                                           {"/gone", 0, 0},
                                           {"/huge.png", 0, 0}}) {
        SCOPED_TRACE(c.path);
        // Null is a valid answer, so the picture pointer alone could not tell a refusal from a
        // load still under way.
        bool called = false;
        std::shared_ptr<const platform::Picture> picture;
        loader.load(server.url(c.path), [&](std::shared_ptr<const platform::Picture> p) {
            called = true;
            picture = std::move(p);
        });
        ASSERT_TRUE(qttest::waitUntil([&] { return called; }));
        if (c.width == 0) {
            EXPECT_EQ(picture, nullptr);
            if (c.path == "/huge.png") {
                // The log text ties this refusal to the picture's size; the null result alone
                // would look the same as for junk bytes.
                EXPECT_TRUE(log.contains(server.url("/huge.png") + " is no picture of at most")) << log.all();
            }
            continue;
        }
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->widthPx(), c.width);
        EXPECT_EQ(picture->heightPx(), c.height);
        // The platform's interface is asked for the size alone; reading pixels takes the Qt type
        // behind it.
        const auto* qtPicture = dynamic_cast<const qtplatform::QtPicture*>(picture.get());
        ASSERT_NE(qtPicture, nullptr);
        if (c.path == "/p.gif") {
            EXPECT_EQ(qtPicture->image().pixelColor(0, 0), QColor(255, 0, 0));
            EXPECT_EQ(qtPicture->image().pixelColor(1, 0), QColor(0, 0, 255));
        } else {
            // JPEG is lossy, so green may lie between 192 and 208. The pixel at (3, 2) is the
            // centre of the 7 x 5 picture. The GIF's two colours come from a palette and are
            // compared exactly.
            EXPECT_NEAR(qtPicture->image().pixelColor(3, 2).green(), 200, 8);
        }
    }
}

} // namespace
