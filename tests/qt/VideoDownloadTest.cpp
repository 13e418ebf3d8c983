/*
 * Runs downloads against a local HTTP server whose routes each give one kind of answer: a body of
 * announced length, one without, an error status, or a trickle that does not end by itself. A test
 * hands an Outcome's events to a VideoDownload, turns the event loop until it completes or fails,
 * and then looks at the file it can take and at what is left in the folder.
 */
#include "qt/media/VideoDownload.h"

#include "QtTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

namespace {

using qtplatform::VideoDownload;

// That is 65536 bytes, which the chunked route sends as sixteen pieces of 4096; one byte past the
// bound adds a seventeenth piece of a single byte.
constexpr std::int64_t kBound = 64 * 1024;

// What a download reported.
struct Outcome {
    int progress = 0;
    bool complete = false;
    std::string error;

    // The callbacks hold this object's address, so it must stay in place for as long as the
    // download may report.
    VideoDownload::Events events() {
        VideoDownload::Events e;
        e.onProgress = [this](double) { ++progress; };
        e.onComplete = [this] { complete = true; };
        e.onFailed = [this](const std::string& why) { error = why; };
        return e;
    }
    // A failure with an empty message does not count as over, so a test waiting on it would time
    // out.
    bool over() const { return complete || !error.empty(); }
};

class VideoDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        server.routes().Get("/sized", [](const httplib::Request& request, httplib::Response& r) {
            r.set_content(std::string(std::stoul(request.get_param_value("bytes")), 'v'),
                          "application/octet-stream");
        });
        // No length announced: only the bytes themselves can pass the bound.
        server.routes().Get("/chunked", [](const httplib::Request& request, httplib::Response& r) {
            const std::size_t bytes = std::stoul(request.get_param_value("bytes"));
            r.set_chunked_content_provider(
                "application/octet-stream", [bytes](std::size_t offset, httplib::DataSink& sink) {
                    static const std::string piece(4096, 'v');
                    // The offset is what has been sent so far. Once it reaches the size asked for,
                    // done() closes the chunked body; true is returned because false would abort
                    // the answer as failed.
                    if (offset >= bytes) {
                        sink.done();
                        return true;
                    }
                    return sink.write(piece.data(), std::min(piece.size(), bytes - offset));
                });
        });
        server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& r) {
            r.status = 404;
            // The error comes with a body, well under the bound, so a download that ignored the
            // status would have something to store.
            r.set_content(std::string(1000, 'e'), "application/octet-stream");
        });
        server.routes().Get("/slow", [this](const httplib::Request&, httplib::Response& r) {
            r.set_chunked_content_provider("application/octet-stream",
                                           [this](std::size_t, httplib::DataSink& sink) {
                                               std::this_thread::sleep_for(std::chrono::milliseconds(20));
                                               // Ten bytes every 20 ms is some hundred bytes in the
                                               // 200 ms the test waits, far from the bound.
                                               // Returning false ends the answer, either at the end
                                               // of the test or when the write fails.
                                               return !quit && sink.write("0123456789", 10);
                                           });
        });
        server.start();
    }
    // Without this the slow answer could go on while the server is being taken down.
    void TearDown() override { quit = true; }

    QString folder() const { return QString::fromStdString(files.file("videos")); }
    QUrl url(const std::string& path) const { return QUrl(QString::fromStdString(server.url(path))); }

    // Set by the test and read on the server's threads, hence atomic. It is declared before the
    // server so that it is destroyed after it.
    std::atomic<bool> quit{false};
    qttest::LocalServer server;
    qttest::TempDir files;
    QNetworkAccessManager network;
};

// A body at the bound is taken whole; one past it fails, whether the server announced its length or not, and
// the partial file goes at once.
TEST_F(VideoDownloadTest, aBodyPastTheBoundFailsWithItsFileGoneAndOneAtTheBoundIsWhole) {
    const std::string atBound = std::to_string(kBound);
    const std::string pastBound = std::to_string(kBound + 1);
    const struct {
        const char* what;
        std::string path;
        bool whole;
    } cases[] = {
        {"announced, at the bound", "/sized?bytes=" + atBound, true},
        {"not announced, at the bound", "/chunked?bytes=" + atBound, true},
        {"announced, past the bound", "/sized?bytes=" + pastBound, false},
        {"not announced, past the bound", "/chunked?bytes=" + pastBound, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VideoDownload download(network, folder(), kBound);
        Outcome outcome;
        download.start(url(c.path), outcome.events());
        ASSERT_TRUE(qttest::waitUntil([&] { return outcome.over(); }));
        // The file is held for this turn of the loop only. The cases past the bound come last and
        // expect an empty folder, so a file left by an earlier case would fail them.
        std::unique_ptr<QTemporaryFile> file = download.takeFile();
        if (c.whole) {
            EXPECT_TRUE(outcome.complete) << outcome.error;
            ASSERT_TRUE(file);
            EXPECT_EQ(QFileInfo(file->fileName()).size(), kBound);
        } else {
            // The message must name the size as the reason, so a failure of another kind does not
            // pass for the bound.
            EXPECT_NE(outcome.error.find("larger than"), std::string::npos) << outcome.error;
            EXPECT_FALSE(file);
            EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
        }
    }
}

TEST_F(VideoDownloadTest, anErrorAnswerFailsWithItsStatusAndStoresNothing) {
    VideoDownload download(network, folder(), kBound);
    Outcome outcome;
    download.start(url("/missing"), outcome.events());
    ASSERT_TRUE(qttest::waitUntil([&] { return outcome.over(); }));
    EXPECT_EQ(outcome.error, "HTTP status 404");
    EXPECT_FALSE(download.takeFile());
}

// Dropped in the middle of the transfer, a download reports nothing more and the transfer stops.
TEST_F(VideoDownloadTest, aDownloadDroppedMidTransferReportsNothingMore) {
    // Declared before the download so that it outlives it: a late report would be recorded here
    // and caught below.
    Outcome outcome;
    auto download = std::make_unique<VideoDownload>(network, folder(), kBound);
    download->start(url("/slow"), outcome.events());
    qttest::spin(200);
    // The drop proves something only if the transfer is still under way.
    ASSERT_FALSE(outcome.over());
    download.reset();
    // Time for several more pieces to arrive, and so for a report that was wrongly still
    // connected.
    qttest::spin(300);
    EXPECT_FALSE(outcome.over()) << outcome.error;
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
}

} // namespace
