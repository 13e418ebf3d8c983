#include "qt/media/QtVideoPlayer.h"

#include "StageFixtureQt.h"
#include "platform/stage/VideoSurface.h"
#include "qt/MediaModule.h"
#include "qt/QtDebugLog.h"
#include "qt/QtPicture.h"
#include "qt/QtSoundControl.h"
#include "qt/QtVideoPlayerFactory.h"
#include "qt/StageRenderer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::VideoState;

// Pictures of the test video are never mostly black; a lost or blank frame is.
bool hasColour(const QImage& image) {
    int bright = 0;
    for (int y = 0; y < image.height(); y += 4) {
        for (int x = 0; x < image.width(); x += 4) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() + c.green() + c.blue() > 150) {
                ++bright;
            }
        }
    }
    return bright > (image.width() / 4) * (image.height() / 4) / 4;
}

bool near(QColor a, QColor b, int tolerance) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Three seconds of the test pattern, encoded by ffmpeg with `encoding` into MP4; empty when ffmpeg fails.
std::string encodedTestVideo(const QStringList& encoding) {
    qttest::TempDir folder;
    const QString out = QString::fromStdString(folder.file("video.mp4"));
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                                       "testsrc=size=320x240:rate=15", "-t", "3"} +
                               encoding + QStringList{out});
    QFile file(out);
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0 || !file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll().toStdString();
}

std::string mappedFiles() {
    std::ifstream maps("/proc/self/maps");
    return std::string((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
}

const QImage* imageOf(const platform::VideoPlayer& player) {
    const auto* picture = dynamic_cast<const qtplatform::QtPicture*>(player.currentFrame().get());
    return picture ? &picture->image() : nullptr;
}

// What a player reported, and whether any report came inside one of the test's own calls on it.
struct Recorder {
    std::vector<VideoState> states;
    std::vector<int> positions;
    std::vector<int> durations;
    std::vector<double> buffering;
    std::vector<std::string> errors;
    int frames = 0;
    bool colourFrame = false;
    bool insideCall = false;
    bool reportedInsideCall = false;

    platform::VideoEvents events(const platform::VideoPlayer& player) {
        platform::VideoEvents e;
        e.onState = [this](VideoState s) { note(), states.push_back(s); };
        e.onPosition = [this](int ms) { note(), positions.push_back(ms); };
        e.onDuration = [this](int ms) { note(), durations.push_back(ms); };
        e.onBuffering = [this](double f) { note(), buffering.push_back(f); };
        e.onError = [this](const std::string& error) { note(), errors.push_back(error); };
        e.onFrame = [this, &player] {
            note();
            ++frames;
            if (const QImage* image = imageOf(player); image && hasColour(*image)) {
                colourFrame = true;
            }
        };
        return e;
    }
    void note() {
        if (insideCall) {
            reportedInsideCall = true;
        }
    }
    int reports() const {
        return static_cast<int>(states.size() + positions.size() + durations.size() + buffering.size() +
                                errors.size()) +
               frames;
    }
    template <typename Call> void call(Call&& c) {
        insideCall = true;
        c();
        insideCall = false;
    }
};

// A three-second 320 x 240 H.264 video, made once for the suite, served over HTTP on 127.0.0.1.
class VideoTest : public QtStageFixture {
protected:
    static void SetUpTestSuite() {
        qtplatform::QtVideoPlayerFactory::selectBackend();
        s_folder = std::make_unique<qttest::TempDir>();
        const QString out = QString::fromStdString(s_folder->file("advert.mp4"));
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240:rate=15",
                                "-t", "3", "-c:v", "libx264", "-pix_fmt", "yuv420p", out});
        const bool made = ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
        QFile file(out);
        if (made && file.open(QIODevice::ReadOnly)) {
            s_video = file.readAll().toStdString();
        }
    }
    static void TearDownTestSuite() { s_folder.reset(); }

    void SetUp() override {
        ASSERT_FALSE(s_video.empty()) << "ffmpeg could not make the test video";
        server.routes().Get("/advert.mp4", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(s_video, "video/mp4");
        });
        server.routes().Get("/notes.txt", [](const httplib::Request&, httplib::Response& r) {
            r.set_content(std::string(4096, 'x'), "text/plain");
        });
        server.start();
    }

    std::string videoUrl() const { return server.url("/advert.mp4"); }
    // Serves the test video at `path` in pieces of `pieceBytes`, one every `everyMs`.
    void serveSlowly(const std::string& path, std::size_t pieceBytes, int everyMs) {
        server.routes().Get(path, [pieceBytes, everyMs](const httplib::Request&, httplib::Response& r) {
            r.set_content_provider(
                s_video.size(), "video/mp4",
                [pieceBytes, everyMs](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
                    return sink.write(s_video.data() + offset, std::min(length, pieceBytes));
                });
        });
    }
    bool waitForAllGone(const qtplatform::QtVideoPlayerFactory& factory) {
        return qttest::waitUntil(
            [&] {
                return factory.retiringPipelines() == 0 && downloadedFiles().isEmpty() &&
                       openDownloads() == 0;
            },
            10000);
    }
    // A tap at the centre of a shown object, through the stage's hit-testing; false when something else
    // takes it.
    bool fakeTap(const stage::DisplayObject& object) {
        const stage::Rect bounds = object.globalBounds();
        const stage::Point centre{bounds.x + bounds.width / 2, bounds.y + bounds.height / 2};
        if (stageUnderTest->hitTest(centre) != &object) {
            return false;
        }
        stageUnderTest->pointerDown(centre);
        stageUnderTest->pointerUp(centre);
        return true;
    }

    static bool waitForState(const platform::VideoPlayer& player, VideoState state, int timeoutMs = 10000) {
        return qttest::waitUntil([&] { return player.state() == state; }, timeoutMs);
    }

    QString downloadFolder() const { return QString::fromStdString(downloads.file("videos")); }
    QStringList downloadedFiles() const { return QDir(downloadFolder()).entryList(QDir::Files); }
    // Files of the download folder this process holds open, named or not (a file still downloading may have
    // no name yet).
    int openDownloads() const {
        const std::string folder = downloadFolder().toStdString() + "/";
        int open = 0;
        for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
            std::error_code ignored;
            if (std::filesystem::read_symlink(fd.path(), ignored).string().rfind(folder, 0) == 0) {
                ++open;
            }
        }
        return open;
    }

    static inline std::unique_ptr<qttest::TempDir> s_folder;
    static inline std::string s_video;
    qttest::LocalServer server;
    QNetworkAccessManager network;
    qttest::TempDir downloads;
    qtplatform::QtDebugLog mediaLog{false};
    qtplatform::MediaModule media{mediaLog, ARTIST_MEDIA_MODULE_PATH};
};

TEST_F(VideoTest, aServedVideoPlaysToItsEndWithPicturesLengthAndBuffering) {
    qtplatform::QtSoundControl sound{&media};
    qtplatform::QtVideoPlayerFactory factory(sound, network, downloadFolder());
    auto player = factory.createPlayer();
    Recorder seen;
    player->setEvents(seen.events(*player));

    seen.call([&] { player->setSource(videoUrl()); });
    EXPECT_EQ(player->state(), VideoState::Loading);
    EXPECT_EQ(player->source(), videoUrl());
    ASSERT_TRUE(waitForState(*player, VideoState::Playing));
    ASSERT_TRUE(waitForState(*player, VideoState::Ended)) << "state " << static_cast<int>(player->state());
    qttest::spin(100);

    EXPECT_FALSE(seen.reportedInsideCall);
    ASSERT_GE(seen.states.size(), 2u);
    EXPECT_EQ(seen.states.front(), VideoState::Playing);
    EXPECT_EQ(seen.states.back(), VideoState::Ended);
    EXPECT_GT(seen.frames, 10);
    EXPECT_TRUE(seen.colourFrame);
    const QImage* last = imageOf(*player);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->size(), QSize(320, 240));
    ASSERT_FALSE(seen.durations.empty());
    EXPECT_NEAR(seen.durations.back(), 3000, 150);
    EXPECT_NEAR(player->durationMs(), 3000, 150);
    EXPECT_EQ(player->positionMs(), player->durationMs());
    ASSERT_FALSE(seen.positions.empty());
    EXPECT_GT(seen.positions.back(), 2000);
    EXPECT_TRUE(std::is_sorted(seen.positions.begin(), seen.positions.end()));
    ASSERT_FALSE(seen.buffering.empty());
    EXPECT_GT(player->bufferProgress(), 0.0);
    EXPECT_TRUE(seen.errors.empty());

    // Played out, play() starts it again from the beginning.
    seen.call([&] { player->play(); });
    EXPECT_EQ(player->state(), VideoState::Playing);
    EXPECT_EQ(player->positionMs(), 0);
    const int framesBefore = seen.frames;
    ASSERT_TRUE(qttest::waitUntil([&] { return seen.frames > framesBefore + 3; }));
    EXPECT_LT(player->positionMs(), 2500);
    EXPECT_FALSE(seen.reportedInsideCall);
}

// The media framework starts no provider of devices the app has no use for (each plugin, once loaded, stays
// for the run: the Vulkan one with every Vulkan driver), while the video still plays with its pictures. Nor
// does it load a network source of its own: the app fetches the video.
TEST_F(VideoTest, aPlayingVideoLeavesTheUnusedDeviceProvidersAndTheNetworkSourcesUnloaded) {
    qtplatform::QtSoundControl sound{&media};
    qtplatform::QtVideoPlayerFactory factory(sound, network, downloadFolder());
    auto player = factory.createPlayer();
    Recorder seen;
    player->setEvents(seen.events(*player));
    seen.call([&] { player->setSource(videoUrl()); });
    ASSERT_TRUE(waitForState(*player, VideoState::Playing));
    ASSERT_TRUE(qttest::waitUntil([&] { return seen.frames > 3; }));

    std::ifstream maps("/proc/self/maps");
    const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
    for (const char* plugin : {"libgstvulkan", "libgstdecklink", "libgstuvch264", "libgstvideo4linux2",
                               "libgstsoup", "libgstcurl"}) {
        EXPECT_EQ(mapped.find(plugin), std::string::npos) << plugin << " is loaded";
    }
    // The Vulkan loader comes with the decoders' libraries; its drivers (and LLVM) only with an instance.
    EXPECT_EQ(mapped.find("libvulkan_"), std::string::npos);
    EXPECT_EQ(mapped.find("libLLVM"), std::string::npos);
}

// The advert's usual formats play through the small decoders, not the libav plugin, which would keep
// libavfilter and libavformat with some fifty libraries of their own for the rest of the run; a format only
// libav decodes still plays, through it. In this order: once loaded, the libav plugin stays.
TEST_F(VideoTest, theUsualFormatsPlayWithoutTheLibavPluginAndTheOthersStillPlayThroughIt) {
    struct Case {
        const char* what;
        QStringList encoding;
        std::vector<const char*> mapped;
        std::vector<const char*> unmapped;
    };
    const std::vector<Case> cases = {
        {"H.264 pictures with AAC sound",
         {"-f", "lavfi", "-i", "sine=frequency=660", "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac",
          "-shortest"},
         {"libgstopenh264"},
         {"libgstlibav", "libavfilter", "libavformat"}},
        {"MPEG-4 Part 2 pictures", {"-c:v", "mpeg4", "-an"}, {"libgstlibav"}, {}},
    };
    qtplatform::QtSoundControl sound{&media};
    qtplatform::QtVideoPlayerFactory factory(sound, network, downloadFolder());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const std::string video = encodedTestVideo(c.encoding);
        ASSERT_FALSE(video.empty()) << "ffmpeg could not make the video";
        const std::string path = "/other" + std::to_string(i) + ".mp4";
        server.routes().Get(path, [video](const httplib::Request&, httplib::Response& r) {
            r.set_content(video, "video/mp4");
        });
        auto created = factory.createPlayer();
        auto& player = static_cast<qtplatform::QtVideoPlayer&>(*created);
        Recorder seen;
        player.setEvents(seen.events(player));
        seen.call([&] { player.setSource(server.url(path)); });
        ASSERT_TRUE(qttest::waitUntil([&] { return seen.frames > 3 && seen.colourFrame; }))
            << seen.frames << " frames, errors: " << (seen.errors.empty() ? "" : seen.errors.front());
        EXPECT_TRUE(seen.errors.empty());

        std::vector<const char*> mapped = c.mapped;
        if (c.unmapped.size() && player.hasAudioOutput()) {
            mapped.push_back("libgstfaad");
        }
        const std::string maps = mappedFiles();
        for (const char* library : mapped) {
            EXPECT_NE(maps.find(library), std::string::npos) << library << " is not loaded";
        }
        for (const char* library : c.unmapped) {
            EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
        }
    }
}

TEST_F(VideoTest, pauseHoldsThePictureSeekMovesItAndMuteIsKept) {
    qtplatform::QtSoundControl sound{&media};
    qtplatform::QtVideoPlayerFactory factory(sound, network, downloadFolder());
    auto created = factory.createPlayer();
    auto& player = static_cast<qtplatform::QtVideoPlayer&>(*created);
    Recorder seen;
    player.setEvents(seen.events(player));

    seen.call([&] { player.setMuted(true); });
    seen.call([&] { player.setSource(videoUrl()); });
    ASSERT_TRUE(qttest::waitUntil([&] { return player.positionMs() > 300 && player.currentFrame(); }));
    EXPECT_TRUE(player.isMuted());
    if (player.hasAudioOutput()) {
        EXPECT_TRUE(player.isAudioOutputMuted());
    }

    seen.call([&] { player.pause(); });
    EXPECT_EQ(player.state(), VideoState::Paused);
    qttest::spin(200);
    const int pausedAt = player.positionMs();
    qttest::spin(400);
    EXPECT_EQ(player.state(), VideoState::Paused);
    EXPECT_EQ(player.positionMs(), pausedAt);

    seen.call([&] { player.seek(2000); });
    EXPECT_EQ(player.positionMs(), 2000);
    seen.call([&] { player.seek(99999); });
    EXPECT_EQ(player.positionMs(), player.durationMs()) << "clamped to the length";
    seen.call([&] { player.seek(2000); });
    qttest::spin(100);
    const size_t reportedBeforePlay = seen.positions.size();
    seen.call([&] { player.play(); });
    EXPECT_EQ(player.state(), VideoState::Playing);
    ASSERT_TRUE(waitForState(player, VideoState::Ended, 5000));
    ASSERT_GT(seen.positions.size(), reportedBeforePlay);
    EXPECT_GE(*std::min_element(seen.positions.begin() + static_cast<std::ptrdiff_t>(reportedBeforePlay),
                                seen.positions.end()),
              1900)
        << "played on from the seek, not from where it was paused";

    seen.call([&] { player.setMuted(false); });
    EXPECT_FALSE(player.isMuted());
    EXPECT_FALSE(player.isAudioOutputMuted());
    EXPECT_FALSE(seen.reportedInsideCall);
}

TEST_F(VideoTest, aSourceThatCannotBePlayedReportsAnErrorAndFails) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"missing on the server", server.url("/no-such-advert.mp4")},
        {"not a video", server.url("/notes.txt")},
        {"no server", "http://127.0.0.1:9/advert.mp4"},
        {"redirected to nothing", server.url("/moved-to-nothing.mp4")},
        // The address comes from a feed: it must not read the device's files.
        {"a local file", "file://" + s_folder->file("advert.mp4")},
    };
    server.routes().Get("/moved-to-nothing.mp4", [](const httplib::Request&, httplib::Response& r) {
        r.set_redirect("/no-such-advert.mp4");
    });
    qtplatform::QtSoundControl sound{&media};
    qtplatform::QtVideoPlayerFactory factory(sound, network, downloadFolder());
    for (const auto& [what, url] : cases) {
        SCOPED_TRACE(what);
        auto player = factory.createPlayer();
        Recorder seen;
        player->setEvents(seen.events(*player));
        seen.call([&] { player->setSource(url); });
        ASSERT_TRUE(waitForState(*player, VideoState::Failed));
        ASSERT_TRUE(qttest::waitUntil([&] { return !seen.errors.empty(); }));
        EXPECT_FALSE(seen.errors.front().empty());
        EXPECT_EQ(seen.states.back(), VideoState::Failed);
        EXPECT_EQ(player->currentFrame(), nullptr);
        seen.call([&] { player->play(); });
        EXPECT_EQ(player->state(), VideoState::Failed) << "only a new source leaves Failed";
        EXPECT_FALSE(seen.reportedInsideCall);
        EXPECT_TRUE(waitForAllGone(factory)) << "a failed source leaves no file";
    }
}

// The download follows a redirect. What plays is a file of the player's own, private to the user and named
// after nothing of the address, which goes with the pipeline.
TEST_F(VideoTest, aRedirectedVideoPlaysFromAPrivateFileOfItsOwnThatGoesWithIt) {
    server.routes().Get("/moved/advert.mp4",
                        [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/advert.mp4"); });
    qtplatform::QtSoundControl sound{&media};
    qtplatform::QtVideoPlayerFactory factory(sound, network, downloadFolder());
    auto player = factory.createPlayer();
    Recorder seen;
    player->setEvents(seen.events(*player));
    player->setSource(server.url("/moved/advert.mp4"));
    ASSERT_TRUE(qttest::waitUntil([&] { return seen.frames > 3 && seen.colourFrame; }, 10000));
    EXPECT_TRUE(seen.errors.empty());

    const QStringList files = downloadedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_FALSE(files.front().contains("advert")) << files.front().toStdString();
    struct stat file {};
    struct stat folder {};
    ASSERT_EQ(::stat(QFile::encodeName(QDir(downloadFolder()).filePath(files.front())).constData(), &file),
              0);
    ASSERT_EQ(::stat(QFile::encodeName(downloadFolder()).constData(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);

    player->stop();
    EXPECT_TRUE(waitForAllGone(factory));
}

// Files a crashed run left in the folder go with the first player made for it; those of a process that still
// runs stay, as does anything that is not ours.
TEST_F(VideoTest, theFirstPlayerRemovesTheFilesACrashedRunLeft) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const QString gone = QString::number(child) + "-0a1b2c3d.video";
    const QString running = QString::number(::getppid()) + "-4e5f6a7b.video";
    const QString notOurs = QStringLiteral("notes.txt");
    ASSERT_TRUE(QDir().mkpath(downloadFolder()));
    for (const QString& name : {gone, running, notOurs}) {
        QFile file(QDir(downloadFolder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    qtplatform::QtSoundControl sound{&media};
    qtplatform::QtVideoPlayerFactory factory(sound, network, downloadFolder());
    auto player = factory.createPlayer();
    QStringList left = downloadedFiles();
    left.sort();
    QStringList expected{running, notOurs};
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST_F(VideoTest, stopAllSoundStopsEveryPlayingPlayer) {
    platform::Platform& services = platform.platform();
    auto first = services.video.createPlayer();
    auto second = services.video.createPlayer();
    {
        // A player gone before the stop leaves nothing behind to stop.
        auto gone = services.video.createPlayer();
        gone->setSource(videoUrl());
    }
    Recorder seen;
    first->setEvents(seen.events(*first));
    first->setSource(videoUrl());
    second->setSource(videoUrl());
    ASSERT_TRUE(waitForState(*first, VideoState::Playing));
    ASSERT_TRUE(waitForState(*second, VideoState::Playing));

    services.sound.stopAllSound();
    for (const auto* player : {first.get(), second.get()}) {
        EXPECT_EQ(player->state(), VideoState::Idle);
        EXPECT_EQ(player->source(), "");
        EXPECT_EQ(player->positionMs(), 0);
        EXPECT_EQ(player->currentFrame(), nullptr);
    }
    const int reportsAtStop = seen.reports();
    qttest::spin(500);
    EXPECT_EQ(seen.reports(), reportsAtStop) << "a stopped player reports nothing more";
    EXPECT_EQ(first->state(), VideoState::Idle);

    // Stopped, a player takes a new source as usual.
    first->setSource(videoUrl());
    EXPECT_TRUE(waitForState(*first, VideoState::Playing));
}

// Dropped while its video downloads or while its pipeline starts, a player leaves neither a transfer, a
// pipeline nor a file behind, and the next one plays.
TEST_F(VideoTest, aPlayerDroppedWhileItsVideoDownloadsOrStartsLeavesNothingBehind) {
    serveSlowly("/slow.mp4", 1024, 30);
    qtplatform::QtSoundControl sound{&media};
    qtplatform::QtVideoPlayerFactory factory(sound, network, downloadFolder());
    {
        auto player = factory.createPlayer();
        Recorder seen;
        player->setEvents(seen.events(*player));
        player->setSource(server.url("/slow.mp4"));
        ASSERT_TRUE(qttest::waitUntil([&] { return player->bufferProgress() > 0; }));
        EXPECT_LT(player->bufferProgress(), 1.0) << "the download is part way";
        EXPECT_EQ(player->state(), VideoState::Loading);
        EXPECT_EQ(openDownloads(), 1);
        EXPECT_TRUE(seen.states.empty()) << "still loading";
    }
    EXPECT_TRUE(downloadedFiles().isEmpty() && openDownloads() == 0)
        << "the partial file goes with its player";
    for (int startedMs : {120, 60, 30, 0}) {
        auto player = factory.createPlayer();
        player->setSource(videoUrl());
        qttest::spin(startedMs);
    }
    EXPECT_TRUE(waitForAllGone(factory));

    auto next = factory.createPlayer();
    next->setSource(videoUrl());
    EXPECT_TRUE(waitForState(*next, VideoState::Playing));
}

std::string shippedLayout(const std::string& fileName) {
    QFile file(QString::fromStdString(std::string(ARTIST_LAYOUTS_DIR) + "/" + fileName));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

TEST_F(VideoTest, aVideoControlShowsItsPictureLetterboxedUnderItsLayoutControlBar) {
    addLayout(shippedLayout("VideoControlBar.layout"));
    addLayout(shippedLayout("VideoBuffering.layout"));
    addLayout("clip Screen\nvideo myVideo_1 at=0,0 size=480,300\n");
    stage::Clip* root = start("Screen");
    ASSERT_TRUE(root);
    stage::VideoSurface* surface = root->video("myVideo_1");
    ASSERT_TRUE(surface);
    ASSERT_TRUE(surface->controlBar());
    auto part = [&](const char* name) { return surface->controlBar()->child(name); };
    surface->setSource(videoUrl());
    platform::VideoPlayer& player = surface->player();
    ASSERT_TRUE(qttest::waitUntil([&] { return player.positionMs() >= 900 && player.currentFrame(); }));
    ASSERT_TRUE(fakeTap(*part("pause_btn"))) << "the bar's pause button takes the tap";
    EXPECT_EQ(player.state(), VideoState::Paused);
    qttest::spin(200); // a picture already on its way lands now, not between the pictures below
    const QImage* frame = imageOf(player);
    ASSERT_TRUE(frame);
    const QImage heldFrame = *frame;

    qtplatform::StageRenderer renderer;
    surface->setSkinBackground(0, 0.0);
    const QImage clear = renderer.renderImage(*stageUnderTest, 1.0, {});
    surface->setSkinBackground(0, 0.5);
    const QImage skinned = renderer.renderImage(*stageUnderTest, 1.0, {});
    ASSERT_EQ(imageOf(player)->constBits(), heldFrame.constBits()) << "the same picture in both";

    // 320 x 240 into 480 x 300: 400 x 300 with bands of 40 left and right.
    EXPECT_EQ(clear.pixelColor(20, 100), QColor(0, 0, 0)) << "left band";
    EXPECT_EQ(clear.pixelColor(460, 100), QColor(0, 0, 0)) << "right band";
    for (QPoint at : {QPoint(100, 60), QPoint(240, 100), QPoint(380, 200)}) {
        const QPoint inFrame((at.x() - 40) * 320 / 400, at.y() * 240 / 300);
        EXPECT_TRUE(near(clear.pixelColor(at), heldFrame.pixelColor(inFrame), 40))
            << "picture at " << at.x() << "," << at.y();
    }

    // The bar: half-black over the picture, along the bottom, away from its buttons and track.
    const stage::Rect bar = surface->controlBar()->globalBounds();
    EXPECT_DOUBLE_EQ(bar.y, 300 - 32);
    for (int x : {100, 240, 380}) {
        const QPoint at(x, static_cast<int>(bar.y) + 3);
        const QColor under = clear.pixelColor(at);
        const QColor over = skinned.pixelColor(at);
        EXPECT_TRUE(near(over, QColor(under.red() / 2, under.green() / 2, under.blue() / 2), 3))
            << "bar at " << x << ": " << over.name().toStdString() << " over " << under.name().toStdString();
    }
    EXPECT_TRUE(hasColour(clear.copy(40, 0, 400, 260)));

    // Seek bar: played from its start up to the position, buffered beyond, in the layout's colours.
    const stage::Rect track = part("seek_track")->globalBounds();
    const double played = surface->playedFraction();
    const double buffered = surface->bufferedFraction();
    ASSERT_GT(played, 0.2);
    ASSERT_LT(played, 0.8);
    const int trackY = static_cast<int>(track.y + track.height / 2);
    auto trackX = [&](double fraction) { return static_cast<int>(track.x + track.width * fraction); };
    EXPECT_EQ(skinned.pixelColor(trackX(played / 2), trackY), QColor(255, 255, 255)) << "played";
    ASSERT_GT(buffered, played + 0.1) << "a local server is read ahead of the picture";
    EXPECT_EQ(skinned.pixelColor(trackX((played + buffered) / 2), trackY), QColor(0xaa, 0xaa, 0xaa))
        << "buffered";

    // Play/pause: paused shows the play icon (solid at its centre); playing shows two bars (a gap there).
    const stage::Rect button = part("play_btn")->globalBounds();
    const QPoint centre(static_cast<int>(button.x + button.width / 2),
                        static_cast<int>(button.y + button.height / 2));
    EXPECT_TRUE(near(skinned.pixelColor(centre), QColor(255, 255, 255), 30)) << "play icon";
    ASSERT_TRUE(fakeTap(*part("play_btn")));
    EXPECT_EQ(player.state(), VideoState::Playing);
    const QImage playing = renderer.renderImage(*stageUnderTest, 1.0, {});
    EXPECT_FALSE(near(playing.pixelColor(centre), QColor(255, 255, 255), 60)) << "gap between the pause bars";
    EXPECT_TRUE(near(playing.pixelColor(centre - QPoint(4, 0)), QColor(255, 255, 255), 30)) << "left bar";

    // Mute: the speaker either way; the muted one is drawn differently.
    const stage::Rect muteArea = part("mute_btn")->globalBounds();
    const QRect mute(static_cast<int>(muteArea.x), static_cast<int>(muteArea.y),
                     static_cast<int>(muteArea.width), static_cast<int>(muteArea.height));
    const QImage unmuted = renderer.renderImage(*stageUnderTest, 1.0, {});
    ASSERT_TRUE(fakeTap(*part("mute_btn")));
    EXPECT_TRUE(player.isMuted());
    const QImage muted = renderer.renderImage(*stageUnderTest, 1.0, {});
    EXPECT_TRUE(near(unmuted.pixelColor(mute.topLeft() + QPoint(9, 16)), QColor(255, 255, 255), 40))
        << "speaker drawn";
    EXPECT_NE(muted.copy(mute), unmuted.copy(mute));
}

// Pipelines dropped while they play, with the server handing the video out slowly, go without taking the
// process down. Torn down out of order (the picture sink taken out of a running pipeline first), GStreamer's
// HTTP sources crashed now and then on their own threads when a pipeline went in the middle of a read; the
// media framework now reads only files, and this shows it stays so in many processes at once.
TEST_F(VideoTest, playingPipelinesDroppedInTheMiddleOfAReadGoCleanly) {
    serveSlowly("/slow.mp4", 2048, 15);
    qtplatform::QtSoundControl sound{&media};
    {
        qtplatform::QtVideoPlayerFactory factory(sound, network, downloadFolder());
        for (int playedMs : {0, 40, 120, 250, 400, 600}) {
            SCOPED_TRACE(playedMs);
            auto player = factory.createPlayer();
            player->setSource(server.url("/slow.mp4"));
            ASSERT_TRUE(waitForState(*player, VideoState::Playing));
            qttest::spin(playedMs);
            EXPECT_NE(player->state(), VideoState::Ended) << "played to its end before the drop";
        }
        ASSERT_TRUE(waitForAllGone(factory));
        // One more still playing goes with its factory.
        auto last = factory.createPlayer();
        last->setSource(server.url("/slow.mp4"));
        ASSERT_TRUE(waitForState(*last, VideoState::Playing));
    }
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

} // namespace
