/*
 * Drives the live stream client from connection to picture and sound, against a local RTMP server,
 * a socket that answers garbage, a port where nobody listens, and modules the client refuses.
 * Connection and stream report through callbacks into one shared list, and the tests wait with the
 * event loop running until the expected status, phase or picture count appears. Each test on the
 * fixture also waits for the client's workers to end, whether the stream was closed, failed, or
 * lost its server.
 */
#include "qt/QtLiveStreamClient.h"

#include "RefusedModules.h"
#include "RtmpTestServer.h"
#include "platform/stage/VideoSurface.h"
#include "qt/QtDebugLog.h"
#include "qt/QtPicture.h"
#include "qt/QtSoundControl.h"
#include "qt/VideoSurfacePainter.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using platform::PlaybackPhase;

// Everything a connection and its stream reported, in order.
struct Reports {
    // Connection and stream write into the same lists, so the first status is the connection's
    // answer and the stream's codes follow it.
    std::vector<std::string> statuses;
    std::vector<std::string> errors;
    bool has(const std::string& code) const {
        return std::find(statuses.begin(), statuses.end(), code) != statuses.end();
    }
    std::string all() const {
        std::string joined;
        for (const auto& s : statuses) {
            joined += s + " ";
        }
        return joined;
    }
};

// The callbacks keep a reference to reports, so it has to outlive the connection or stream that is
// given these events.
platform::LiveEvents recordingInto(Reports& reports) {
    platform::LiveEvents events;
    events.onStatus = [&reports](const std::string& code) { reports.statuses.push_back(code); };
    events.onError = [&reports](const std::string& text) { reports.errors.push_back(text); };
    return events;
}

// Holds one client with one connection, stream and surface for a test. Tests that need a playing
// stream go through connectAndPlay(); those about a failing or closed connection set up the
// connection themselves and leave stream and surface null.
class LiveStreamTest : public ::testing::Test {
protected:
    // Connects to the server and, once connected, plays name with a surface showing the stream.
    void connectAndPlay(const std::string& address, const std::string& name) {
        connection = client.createConnection();
        // The events are set before connect(), so that the first answer has somewhere to go.
        connection->setEvents(recordingInto(reports));
        connection->connect(address, platform::ObjectEncoding::Amf0);
        // Waits for any status, not just success, so a refused connection fails at the next line
        // with its own code instead of running out the 5 seconds.
        ASSERT_TRUE(qttest::waitUntil([&] { return !reports.statuses.empty(); }, 5000)) << "no answer";
        ASSERT_EQ(reports.statuses.front(), "NetConnection.Connect.Success") << reports.all();
        // Starts once the connection has succeeded, so the two seconds allowed for the first
        // picture leave out the time spent connecting.
        connectedAt.start();
        stream = connection->createStream();
        ASSERT_NE(stream, nullptr);
        stream->setEvents(recordingInto(reports));
        surface = std::make_shared<stage::VideoSurface>(stream->videoView());
        // A size with fractions, so that rounding to whole pixels is tested too: 619.75 by 860.6
        // is expected to become pictures of 620 by 861.
        surface->setSize(619.75, 860.6);
        surface->setScaling(stage::VideoSurface::Scaling::Fill);
        stream->setBufferTime(5);
        stream->play(name);
    }
    // Paints the surface into an image of its size rounded up. Drawing also has a lasting effect:
    // it tells the stream's side which size is wanted, and later pictures are expected to arrive
    // already scaled to it.
    QImage drawSurface() {
        QImage canvas(620, 861, QImage::Format_RGB32);
        canvas.fill(Qt::white);
        QPainter painter(&canvas);
        qtplatform::VideoSurfacePainter::paint(painter, *surface, QRectF(0, 0, 619.75, 860.6));
        return canvas;
    }
    // The worker count may still be above zero when a close returns, so this allows it three
    // seconds to fall.
    bool workersEnd() {
        return qttest::waitUntil([&] { return client.runningWorkers() == 0; }, 3000);
    }

    qtplatform::QtSoundControl sound;
    qtplatform::QtDebugLog log{false};
    qtplatform::QtLiveStreamClient client{sound, log, ARTIST_LIVE_MODULE_PATH};
    // Members are destroyed in reverse order: surface, stream and connection go first, then these
    // reports their callbacks write to, then the client. Moving reports below the connection would
    // let a late callback reach a destroyed list.
    Reports reports;
    std::unique_ptr<platform::LiveConnection> connection;
    std::unique_ptr<platform::LiveStream> stream;
    std::shared_ptr<stage::VideoSurface> surface;
    QElapsedTimer connectedAt;
};

TEST_F(LiveStreamTest, aPublishedStreamPlaysAndItsPicturesFillTheSurfaceWithinTwoSeconds) {
    qttest::RtmpTestServer server;
    ASSERT_TRUE(server.start()) << server.error();
    ASSERT_TRUE(server.publish("QORBand"));
    connectAndPlay(server.address(), "QORBand");
    EXPECT_TRUE(connection->isConnected());
    ASSERT_TRUE(qttest::waitUntil([&] { return stream->picturesReceived() > 0; }, 2000))
        << "no picture within 2 s; statuses: " << reports.all();
    EXPECT_LE(connectedAt.elapsed(), 2000);
    EXPECT_TRUE(reports.has("NetStream.Play.Start")) << reports.all();
    EXPECT_EQ(stream->phase(), PlaybackPhase::Playing);
    EXPECT_EQ(surface->player().state(), platform::VideoState::Playing);
    EXPECT_EQ(surface->player().source(), server.address() + " QORBand");

    const auto* picture = dynamic_cast<const qtplatform::QtPicture*>(surface->player().currentFrame().get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->image().size(), QSize(320, 240));
    // A deep copy, because the waits below run the event loop and newer pictures replace the
    // current one. It becomes the unscaled reference further down.
    const QImage firstPicture = picture->image().copy();
    // Filled, not letterboxed: the picture's own corners reach the surface's corners.
    const QImage drawn = drawSurface();
    const QImage& image = picture->image();
    // Each pair is a surface pixel and the picture pixel that should land there. The scale is 620
    // / 320 = 1.94 across and 861 / 240 = 3.59 down, so surface (616, 857) falls on picture (318,
    // 238). Letterboxed, the picture would be only 465 pixels high, with bands of 198 above and
    // below, and these corners would miss it.
    const std::vector<std::pair<QPoint, QPoint>> corners = {
        {{3, 3}, {1, 1}}, {{616, 3}, {318, 1}}, {{3, 857}, {1, 238}}, {{616, 857}, {318, 238}}};
    for (const auto& [onSurface, inPicture] : corners) {
        const QColor a = drawn.pixelColor(onSurface);
        const QColor b = image.pixelColor(inPicture);
        // The three channel differences are added up, so 90 is out of a possible 765; that leaves
        // room for smoothing near the edges.
        EXPECT_LE(
            std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()), 90)
            << onSurface.x() << "," << onSurface.y();
    }
    // Once drawn, the pictures come scaled on the worker to the size they are drawn at, and are copied.
    const qtplatform::QtPicture* scaled = nullptr;
    ASSERT_TRUE(qttest::waitUntil(
        [&] {
            // Assigned on each try, so after the wait scaled points at the picture that met the
            // condition. It is used only up to the next wait, which may bring a newer picture.
            scaled = dynamic_cast<const qtplatform::QtPicture*>(surface->player().currentFrame().get());
            return scaled && scaled->image().size() == QSize(620, 861);
        },
        3000))
        << "the worker scales to the surface's size in pixels";
    EXPECT_EQ(scaled->sourceSize(), QSize(320, 240));
    EXPECT_EQ(scaled->widthPx(), 320) << "the logic sees the stream's own size";
    // Scaled as a picture at the stream's size would be: opaque, and the same colours cell by cell (the test
    // pattern moves in a few cells only).
    const QImage& big = scaled->image();
    // Stretched without keeping the aspect ratio, as the surface's Fill scaling does; otherwise
    // the cells would not cover the same parts of the picture.
    const QImage reference = firstPicture.scaled(big.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    int alike = 0;
    bool opaque = true;
    for (int cell = 0; cell < 16; ++cell) {
        // The cells form a 4 by 4 grid of 155 by 215 pixels. Cell 7 is column 3, row 1, so it
        // starts at x = 3 * 620 / 4 = 465 and y = 861 / 4 = 215. The division leaves the last
        // pixel row, 860, out of the comparison.
        const QRect area((cell % 4) * big.width() / 4, (cell / 4) * big.height() / 4, big.width() / 4,
                         big.height() / 4);
        std::array<long, 3> sum{}, referenceSum{};
        for (int y = area.top(); y <= area.bottom(); ++y) {
            // Read raw: pixel() makes every RGB32 pixel opaque.
            const auto* row = reinterpret_cast<const QRgb*>(big.constScanLine(y));
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb a = row[x], b = reference.pixel(x, y);
                opaque = opaque && qAlpha(a) == 255;
                sum[0] += qRed(a), sum[1] += qGreen(a), sum[2] += qBlue(a);
                referenceSum[0] += qRed(b), referenceSum[1] += qGreen(b), referenceSum[2] += qBlue(b);
            }
        }
        // Compares the mean colour of a cell, not its single pixels, so small differences between
        // two smoothing methods even out. The channel that is furthest off decides: a cell is
        // alike when its mean differs by at most 12 of 255 in red, green and blue alike.
        long worst = 0;
        for (int c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(sum[c] - referenceSum[c]) / (area.width() * area.height()));
        }
        alike += worst <= 12;
    }
    EXPECT_TRUE(opaque);
    // Up to four cells may differ, since the reference was taken from an earlier picture and the
    // pattern has moved since.
    EXPECT_GE(alike, 12) << "cells of 16 whose colour matches the unscaled picture's";
    // No event loop runs between the wait and this drawing, so the surface still shows scaled.
    // Equal pixels, with no tolerance, mean that it was drawn one to one and not resampled.
    const QImage copied = drawSurface();
    EXPECT_EQ(copied.pixel(300, 400), scaled->image().pixel(300, 400));
    EXPECT_EQ(copied.pixel(5, 855), scaled->image().pixel(5, 855));

    const int first = stream->picturesReceived();
    ASSERT_TRUE(qttest::waitUntil([&] { return stream->picturesReceived() >= first + 10; }, 3000))
        << "pictures keep coming at the stream's rate";
    // The sound counters are read from the Qt stream class, hence the cast from the platform
    // interface.
    auto* live = dynamic_cast<qtplatform::QtLiveStream*>(stream.get());
    ASSERT_NE(live, nullptr);
    EXPECT_TRUE(qttest::waitUntil([&] { return live->soundFramesPlayed() > 0; }, 3000))
        << "the AAC sound reaches the platform's sound output";
    // The sound switch silences the stream's sound while its pictures go on.
    sound.stopAllSound();
    // Checked without a wait: the output must have stopped by the time stopAllSound() returns. The
    // count of played frames is taken after that, so it must not grow any more.
    EXPECT_FALSE(live->soundIsRunning());
    const auto played = live->soundFramesPlayed();
    const int picturesThen = stream->picturesReceived();
    // At least four more pictures have to arrive first. This gives the stream time to deliver
    // sound as well, without which the check for silenced frames would prove nothing.
    ASSERT_TRUE(qttest::waitUntil([&] { return stream->picturesReceived() > picturesThen + 3; }, 3000));
    EXPECT_FALSE(live->soundIsRunning());
    EXPECT_GT(live->silencedSoundFrames(), 0);
    EXPECT_EQ(live->soundFramesPlayed(), played) << "nothing new reaches the output";

    stream->close();
    connection->close();
    // Closing takes the last picture off the surface instead of leaving it frozen there.
    EXPECT_EQ(surface->player().currentFrame(), nullptr);
    EXPECT_TRUE(workersEnd());
}

TEST_F(LiveStreamTest, aStreamNobodyPublishesIsNotFound) {
    qttest::RtmpTestServer server;
    ASSERT_TRUE(server.start()) << server.error();
    connectAndPlay(server.address(), "QORnobody");
    ASSERT_TRUE(qttest::waitUntil([&] { return reports.has("NetStream.Play.StreamNotFound"); }, 5000))
        << reports.all();
    EXPECT_EQ(stream->phase(), PlaybackPhase::Failed);
    EXPECT_EQ(stream->picturesReceived(), 0);
    // Only the connection is destroyed, with no close() and with the stream object still alive;
    // that alone must be enough to end the workers.
    connection.reset();
    EXPECT_TRUE(workersEnd());
}

TEST_F(LiveStreamTest, noServerFailsTheConnectionAtOnce) {
    const int port = qttest::freeLoopbackPort();
    connection = client.createConnection();
    connection->setEvents(recordingInto(reports));
    QElapsedTimer timer;
    timer.start();
    connection->connect("rtmp://127.0.0.1:" + std::to_string(port) + "/live", platform::ObjectEncoding::Amf0);
    EXPECT_TRUE(reports.statuses.empty()) << "reported later, never inside connect()";
    ASSERT_TRUE(qttest::waitUntil([&] { return !reports.statuses.empty(); }, 2000));
    // Compares the whole list, so a second status after the failure would show up as well.
    EXPECT_EQ(reports.statuses, std::vector<std::string>{"NetConnection.Connect.Failed"});
    EXPECT_LT(timer.elapsed(), 1000);
    EXPECT_FALSE(connection->isConnected());
    // A connection that is not connected gives out no stream, so callers have to check for null,
    // as connectAndPlay() does.
    EXPECT_EQ(connection->createStream(), nullptr);
    EXPECT_TRUE(workersEnd());
}

TEST_F(LiveStreamTest, garbageOnTheSocketFailsTheConnection) {
    QTcpServer garbage;
    // Port 0 lets the system choose a free port, which serverPort() then gives for the address.
    // The server lives on this thread, so it accepts and writes only while waitUntil() runs the
    // event loop.
    ASSERT_TRUE(garbage.listen(QHostAddress::LocalHost, 0));
    QObject::connect(&garbage, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = garbage.nextPendingConnection();
        // An RTMP server's handshake answer is 1 + 1536 + 1536 = 3073 bytes, starting with version
        // 3. These 5000 bytes are enough to fill it, but with the wrong version and content, so
        // the client has to reject what it reads and not merely wait for more.
        socket->write(QByteArray(5000, '\x5a'));
        socket->flush();
    });
    connection = client.createConnection();
    connection->setEvents(recordingInto(reports));
    connection->connect("rtmp://127.0.0.1:" + std::to_string(garbage.serverPort()) + "/live",
                        platform::ObjectEncoding::Amf0);
    ASSERT_TRUE(qttest::waitUntil([&] { return !reports.statuses.empty(); }, 15000));
    EXPECT_EQ(reports.statuses.front(), "NetConnection.Connect.Failed");
    EXPECT_FALSE(connection->isConnected());
    EXPECT_TRUE(workersEnd());
}

TEST_F(LiveStreamTest, aPublisherThatStopsEndsTheStreamCleanly) {
    qttest::RtmpTestServer server;
    ASSERT_TRUE(server.start()) << server.error();
    ASSERT_TRUE(server.publish("QORBand"));
    connectAndPlay(server.address(), "QORBand");
    ASSERT_TRUE(qttest::waitUntil([&] { return stream->picturesReceived() > 0; }, 3000)) << reports.all();
    server.stopPublishing();
    // A publisher that leaves must bring the phase to Ended; Failed is what a stream nobody
    // publishes gets.
    ASSERT_TRUE(qttest::waitUntil([&] { return stream->phase() == PlaybackPhase::Ended; }, 5000))
        << reports.all();
    // nginx tells a player that the publisher went (UnpublishNotify) or, without idle streams, closes it.
    EXPECT_TRUE(reports.has("NetStream.Play.UnpublishNotify") || reports.has("NetConnection.Connect.Closed"))
        << reports.all();
    const int pictures = stream->picturesReceived();
    // Gives pictures still on their way 300 ms to turn up, so the equal count means that none
    // follow the end.
    qttest::spin(300);
    EXPECT_EQ(stream->picturesReceived(), pictures);
    stream->close();
    connection->close();
    EXPECT_TRUE(workersEnd());
}

TEST_F(LiveStreamTest, aServerThatGoesAwayClosesTheConnectionAndEndsTheStream) {
    auto server = std::make_unique<qttest::RtmpTestServer>();
    ASSERT_TRUE(server->start()) << server->error();
    ASSERT_TRUE(server->publish("QORBand"));
    connectAndPlay(server->address(), "QORBand");
    ASSERT_TRUE(qttest::waitUntil([&] { return stream->picturesReceived() > 0; }, 3000)) << reports.all();
    server->stopServer();
    // The stream had been playing, so losing the server is reported as Closed, not Failed, and the
    // stream counts as ended. The test calls no close(): the workers must end by themselves.
    ASSERT_TRUE(qttest::waitUntil([&] { return reports.has("NetConnection.Connect.Closed"); }, 5000))
        << reports.all();
    EXPECT_FALSE(connection->isConnected());
    EXPECT_EQ(stream->phase(), PlaybackPhase::Ended);
    EXPECT_TRUE(workersEnd());
}

TEST_F(LiveStreamTest, closingBeforeTheServerAnswersReportsNothing) {
    qttest::RtmpTestServer server;
    ASSERT_TRUE(server.start()) << server.error();
    connection = client.createConnection();
    connection->setEvents(recordingInto(reports));
    connection->connect(server.address(), platform::ObjectEncoding::Amf0);
    // Called before the event loop has run again, so no status can have been delivered yet. The
    // wait after it would bring out a late success, failure or closed report.
    connection->close();
    qttest::spin(500);
    EXPECT_TRUE(reports.statuses.empty()) << reports.all();
    EXPECT_TRUE(workersEnd());
}

// The module is checked as the app modules are; a client without a module that passes fails each connection
// after an error naming why, and says so in the log once.
TEST(LiveStreamModuleTest, aMissingOrForeignModuleFailsEveryConnectionAndIsLoggedOnce) {
    // Each case names a module file and the reason it is refused. Log and client are made anew for
    // each, so the count of refusals starts at zero.
    for (const auto& c : qttest::refusedModules(ARTIST_TEST_MODULE_DIR, "live media module")) {
        SCOPED_TRACE(c.file);
        qtplatform::QtSoundControl sound;
        qtplatform::QtDebugLog log(false);
        qtplatform::QtLiveStreamClient client(sound, log, c.file);
        // The second attempt tells the two rules apart: each connection gets its own error and
        // failure, while the log line is written just for the first.
        for (int attempt = 0; attempt < 2; ++attempt) {
            Reports reports;
            auto connection = client.createConnection();
            connection->setEvents(recordingInto(reports));
            connection->connect("rtmp://127.0.0.1:1/live", platform::ObjectEncoding::Amf0);
            ASSERT_TRUE(qttest::waitUntil([&] { return !reports.statuses.empty(); }, 2000));
            EXPECT_EQ(reports.statuses, std::vector<std::string>{"NetConnection.Connect.Failed"});
            ASSERT_EQ(reports.errors.size(), 1u);
            // The error has to name the module file, which shows that the failure comes from the
            // module and not from the address, where a connection could fail too.
            EXPECT_NE(reports.errors.front().find(c.file), std::string::npos) << reports.errors.front();
        }
        EXPECT_FALSE(client.engineLoaded());
        // A refused module must not start a worker, so the count is checked at once, without the
        // wait used elsewhere.
        EXPECT_EQ(client.runningWorkers(), 0u);
        const auto lines = log.lines();
        const auto refusals = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find("live media module") != std::string::npos;
        });
        EXPECT_EQ(refusals, 1);
        const bool namesWhy = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
            return line.find(c.why) != std::string::npos;
        });
        EXPECT_TRUE(namesWhy) << (lines.empty() ? std::string("no log") : lines.back());
    }
}

} // namespace
