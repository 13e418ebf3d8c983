// Benchmarks of live streams on loopback, against a real nginx RTMP server and an ffmpeg publisher
// (320x240, 15 pictures a second, H.264 with a key picture every 10 pictures, and AAC):
//  1. from the connection's success to the first picture drawn, with the Qt client in this process
//     (median and worst of N connections; goal: at most 1 s);
//  2. the CPU used by artist-app while its channel player shows such a stream, driven there over automation
//     against the demo hosts with their RTMP server, against `ffmpeg -i rtmp://... -f null -` reading the
//     same stream over the same seconds, in rounds that each start a fresh ffmpeg; the median of the rounds'
//     ratios is the figure (goal: at most 1.5 times ffmpeg's).
// Usage: live_stream_bench [connections] [cpu-seconds, split over the rounds] [rounds, 5 by default]

#include "E2eHarness.h"
#include "ProcessFigures.h"
#include "RtmpTestServer.h"
#include "platform/stage/VideoSurface.h"
#include "qt/QtDebugLog.h"
#include "qt/QtLiveStreamClient.h"
#include "qt/QtSoundControl.h"
#include "qt/VideoSurfacePainter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Milliseconds from NetConnection.Connect.Success to the first picture painted on a surface, or -1.
double connectionToFirstPicture(qtplatform::QtLiveStreamClient& client, const std::string& address) {
    auto connection = client.createConnection();
    bool connected = false;
    platform::LiveEvents events;
    events.onStatus = [&](const std::string& code) {
        connected = connected || code == "NetConnection.Connect.Success";
    };
    connection->setEvents(events);
    connection->connect(address, platform::ObjectEncoding::Amf0);
    if (!qttest::waitUntil([&] { return connected; }, 5000)) {
        return -1;
    }
    QElapsedTimer sinceSuccess;
    sinceSuccess.start();
    auto stream = connection->createStream();
    auto surface = std::make_shared<stage::VideoSurface>(stream->videoView());
    surface->setSize(619.75, 860.6);
    surface->setScaling(stage::VideoSurface::Scaling::Fill);
    platform::LiveEvents streamEvents;
    streamEvents.onStatus = [&](const std::string& code) {
        if (std::getenv("LIVE_BENCH_TRACE")) {
            std::printf("  %s at %.0f ms\n", code.c_str(),
                        static_cast<double>(sinceSuccess.nsecsElapsed()) / 1e6);
        }
    };
    stream->setEvents(streamEvents);
    stream->setBufferTime(5);
    stream->play("QORBand");
    QImage canvas(620, 861, QImage::Format_RGB32);
    double drawnMs = -1;
    qttest::waitUntil(
        [&] {
            if (!surface->player().currentFrame()) {
                return false;
            }
            QPainter painter(&canvas);
            qtplatform::VideoSurfacePainter::paint(painter, *surface, QRectF(0, 0, 619.75, 860.6));
            drawnMs = static_cast<double>(sinceSuccess.nsecsElapsed()) / 1e6;
            return true;
        },
        5000);
    stream->close();
    connection->close();
    return drawnMs;
}

struct CpuRound {
    double appPercent = 0;
    double ffmpegPercent = 0;
    double ratio() const { return ffmpegPercent > 0 ? appPercent / ffmpegPercent : 0.0; }
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// One round: a fresh ffmpeg reads the stream the app plays, and both processes' CPU is read over the same
// seconds once ffmpeg has settled. A fresh ffmpeg each round, because its share moves by about a fifth from
// one process to the next; the app plays on throughout, and everything it runs in the window counts.
// ffmpeg probes the stream and then starts its decoder's threads (47 of them on 15 cores): its share is about
// twice its steady one over its first two seconds and still a tenth above it until about ten seconds in.
constexpr auto kFfmpegSettling = std::chrono::seconds(10);

CpuRound measureRound(pid_t app, const std::string& address, const std::string& name, double seconds,
                      std::string& failure) {
    e2e::ChildProcess ffmpeg(
        ARTIST_FFMPEG_PATH,
        {"-nostdin", "-loglevel", "error", "-rtmp_playpath", name, "-i", address, "-f", "null", "-"}, {});
    std::this_thread::sleep_for(kFfmpegSettling);
    const benchproc::CpuWindow appCpu(app);
    const benchproc::CpuWindow ffmpegCpu(ffmpeg.pid());
    QElapsedTimer wall;
    wall.start();
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    const double appSeconds = appCpu.seconds();
    const double ffmpegSeconds = ffmpegCpu.seconds();
    const double wallS = static_cast<double>(wall.nsecsElapsed()) / 1e9;
    if (ffmpegSeconds <= 0) {
        failure = ffmpeg.output();
    }
    return {100 * appSeconds / wallS, 100 * ffmpegSeconds / wallS};
}

int measureAppCpu(int seconds, int rounds) {
    using namespace std::chrono_literals;
    e2e::TempDir scratch;
    e2e::DemoHosts hosts(scratch.path() / "hosts", true);
    e2e::AppRun run(hosts, scratch.path() / "app", scratch.path() / "env");
    e2e::AutomationClient app(run.automationPort());
    const std::string hub = "AppRoot/HubScreen";
    e2e::logInAsDemoFan(app, 30s);
    app.press(hub + "/liv");
    app.waitForLabel(hub, "Live");
    app.press(hub + "/StreamInfoScreen/livv");
    app.waitForFrame(hub + "/StreamInfoScreen", 5, 30s);
    const std::string surface = hub + "/StreamInfoScreen/channel/stream_video";
    app.waitFor(
        surface, [](const QJsonObject& o) { return o.value("framesDrawn").toInt() > 15; }, "to play", 20s);
    if (const char* shot = std::getenv("LIVE_BENCH_SCREENSHOT")) {
        // The channel as a fan sees it while it is measured, to check that the picture still looks smooth.
        app.must({{"cmd", "screenshot"}, {"file", QString::fromLocal8Bit(shot)}});
    }
    const pid_t pid = run.process().pid();
    // "rtmp://host:port/app NAME", as the player names its source; the name may hold spaces.
    const std::string source = app.get(surface).value("source").toString().toStdString();
    const std::string address = source.substr(0, source.find(' '));
    const std::string name = source.find(' ') == std::string::npos ? "" : source.substr(source.find(' ') + 1);
    const double roundSeconds = static_cast<double>(seconds) / rounds;
    std::vector<double> appPercents;
    std::vector<double> ffmpegPercents;
    std::vector<double> ratios;
    double appSum = 0;
    double ffmpegSum = 0;
    QElapsedTimer measured;
    measured.start();
    const int drawnBefore = app.get(surface).value("framesDrawn").toInt();
    for (int i = 0; i < rounds; ++i) {
        std::string failure;
        const CpuRound round = measureRound(pid, address, name, roundSeconds, failure);
        if (round.ffmpegPercent <= 0) {
            std::fprintf(stderr, "ffmpeg read nothing from %s: %s\n", source.c_str(), failure.c_str());
            return 1;
        }
        std::printf("  round %d of %.1f s: artist-app %.2f %%, ffmpeg %.2f %%, ratio %.2f\n", i + 1,
                    roundSeconds, round.appPercent, round.ffmpegPercent, round.ratio());
        appPercents.push_back(round.appPercent);
        ffmpegPercents.push_back(round.ffmpegPercent);
        ratios.push_back(round.ratio());
        appSum += round.appPercent;
        ffmpegSum += round.ffmpegPercent;
    }
    const double drawnPerSecond = (app.get(surface).value("framesDrawn").toInt() - drawnBefore) /
                                  (static_cast<double>(measured.elapsed()) / 1000);
    const double ratio = median(ratios);
    std::printf(
        "artist-app playing the 320x240 channel, %d rounds of %.1f s beside a fresh ffmpeg reading the same "
        "stream: CPU median %.2f %% of one core (%.2f-%.2f), ffmpeg median %.2f %% (%.2f-%.2f); ratio median "
        "%.2f (%.2f-%.2f), of the sums %.2f (goal <= 1.5); %.1f pictures drawn a second\n",
        rounds, roundSeconds, median(appPercents), *std::min_element(appPercents.begin(), appPercents.end()),
        *std::max_element(appPercents.begin(), appPercents.end()), median(ffmpegPercents),
        *std::min_element(ffmpegPercents.begin(), ffmpegPercents.end()),
        *std::max_element(ffmpegPercents.begin(), ffmpegPercents.end()), ratio,
        *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()),
        appSum / ffmpegSum, drawnPerSecond);
    return ratio <= 1.5 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    const int connections = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
    const int cpuSeconds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
    const int cpuRounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    ::setenv("QT_QPA_PLATFORM", std::getenv("QT_QPA_PLATFORM") ? std::getenv("QT_QPA_PLATFORM") : "offscreen",
             1);
    QApplication application(argc, argv);

    int status = 0;
    {
        qttest::RtmpTestServer server;
        if (!server.start() || !server.publish("QORBand")) {
            std::fprintf(stderr, "the RTMP server or the publisher did not start\n");
            return 1;
        }
        qtplatform::QtSoundControl sound;
        qtplatform::QtDebugLog log(false);
        qtplatform::QtLiveStreamClient client(sound, log, ARTIST_LIVE_MODULE_PATH);
        std::vector<double> times;
        // Connections start at random moments, so they meet the publisher at every point of its key-picture
        // interval rather than in step with it.
        std::mt19937 random(std::random_device{}());
        std::uniform_int_distribution<int> pauseMs(0, 1000);
        for (int i = 0; i < connections; ++i) {
            qttest::spin(pauseMs(random));
            const double ms = connectionToFirstPicture(client, server.address());
            if (ms < 0) {
                std::fprintf(stderr, "connection %d drew no picture\n", i + 1);
                return 1;
            }
            times.push_back(ms);
        }
        std::sort(times.begin(), times.end());
        std::printf(
            "connection success to first picture drawn, %d connections: median %.0f ms, best %.0f ms, "
            "worst %.0f ms (goal <= 1000 ms)\n",
            connections, times[times.size() / 2], times.front(), times.back());
        status = times.back() <= 1000 ? 0 : 1;
    }
    try {
        status |= measureAppCpu(cpuSeconds, cpuRounds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "app CPU not measured: %s\n", e.what());
        return 1;
    }
    return status;
}
