// Benchmarks of the streamed MP3 engine, each measured side by side in one run:
//  1. decode CPU of a 60 s stereo 128 kbit/s MP3 through the engine's feed decoder and PCM store, fed in
//     16 KB pieces as the network hands them over, against `mpg123 -q -t` on the same file (median of N
//     runs each, alternating; goal: at most 1.1 times);
//  2. time from load() and play() of that file, served on 127.0.0.1, to the first sample handed to the audio
//     output (median of N; goal: at most 100 ms). With PULSE_SERVER pointing at a running server the output
//     is a QAudioSink, otherwise the null output.
// Usage: sound_bench [runs]

#include "qt/MediaModule.h"
#include "qt/PcmBuffer.h"
#include "qt/QtDebugLog.h"
#include "qt/QtSound.h"
#include "qt/QtSoundControl.h"
#include "qt/QtSoundFactory.h"
#include "qt/media/Mp3FeedDecoder.h"
#include "qt/network/QtSongSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTimer>

#include <httplib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

double cpuSecondsOfThisThread() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double seconds(const timeval& t) {
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// CPU seconds (user and system) the engine's decoder spends on the whole file; `seconds` is the audio length.
double engineDecodeCpu(const std::string& mp3, double& audioSeconds) {
    const double start = cpuSecondsOfThisThread();
    qtplatform::Mp3FeedDecoder decoder;
    qtplatform::PcmBuffer pcm;
    constexpr std::size_t kPiece = 16 * 1024;
    for (std::size_t offset = 0; offset < mp3.size(); offset += kPiece) {
        decoder.feed(mp3.data() + offset, std::min(kPiece, mp3.size() - offset));
        const std::int16_t* samples = nullptr;
        std::size_t frames = 0;
        while (decoder.decodeFrame(samples, frames) == qtplatform::Mp3FeedDecoder::Result::Frame) {
            pcm.append(samples, frames);
        }
    }
    decoder.finish();
    const double used = cpuSecondsOfThisThread() - start;
    audioSeconds = decoder.sampleRate() > 0 ? static_cast<double>(pcm.frames()) / decoder.sampleRate() : 0;
    return used;
}

// CPU seconds of one `mpg123 -q -t FILE` process, from its resource usage.
double mpg123Cpu(const std::string& mpg123, const std::string& file) {
    std::vector<std::string> args = {mpg123, "-q", "-t", file};
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, mpg123.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        std::perror("posix_spawn mpg123");
        std::exit(1);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "mpg123 failed on %s\n", file.c_str());
        std::exit(1);
    }
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// Milliseconds from load()+play() to the first frame handed to the output, or -1 when none came in 5 s.
double firstSampleMs(qtplatform::QtSoundFactory& factory, const std::string& url, bool& onDevice) {
    auto sound = factory.createQtSound();
    QElapsedTimer timer;
    timer.start();
    sound->load(url, 5000);
    sound->play(0);
    while (sound->framesHandedToOutput() == 0) {
        if (timer.elapsed() > 5000) {
            return -1;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    onDevice = sound->playsOnDevice();
    return ms;
}

// The longest the event thread went without running a 1 ms timer while one sound downloaded and decoded
// the whole file: what decoding holds the thread up in one go.
double longestStallMs(qtplatform::QtSoundFactory& factory, const std::string& url, int lengthMs,
                      int& loadedMs) {
    auto sound = factory.createQtSound();
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer sinceTick;
    double longest = 0;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, static_cast<double>(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
    });
    QElapsedTimer timer;
    timer.start();
    sinceTick.start();
    ticker.start();
    sound->load(url, 5000);
    while (sound->loadedMs() < lengthMs) {
        if (timer.elapsed() > 10000) {
            break;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    loadedMs = sound->loadedMs();
    return longest;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 7;
    const std::string file = ARTIST_BENCH_MP3;
    std::ifstream in(file, std::ios::binary);
    const std::string mp3((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (mp3.empty()) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }

    std::printf("file: %s (%zu bytes)\n", file.c_str(), mp3.size());
    std::vector<double> engine;
    std::vector<double> reference;
    double audioSeconds = 0;
    const std::string mpg123 = ARTIST_MPG123_PATH;
    for (int i = 0; i < runs; ++i) {
        engine.push_back(engineDecodeCpu(mp3, audioSeconds));
        if (!mpg123.empty()) {
            reference.push_back(mpg123Cpu(mpg123, file));
        }
    }
    std::printf("decode CPU, median of %d: engine %.1f ms for %.2f s of audio", runs, median(engine) * 1000,
                audioSeconds);
    if (reference.empty()) {
        std::printf("; mpg123 not installed, no reference\n");
    } else {
        std::printf("; mpg123 -q -t %.1f ms; ratio %.2f (goal <= 1.1)\n", median(reference) * 1000,
                    median(engine) / median(reference));
    }

    httplib::Server server;
    server.Get("/song.mp3", [&mp3](const httplib::Request&, httplib::Response& res) {
        res.set_content(mp3, "audio/mpeg");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&server] { server.listen_after_bind(); });
    while (!server.is_running()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/song.mp3";

    QNetworkAccessManager network;
    qtplatform::QtSongSource songs(network);
    qtplatform::QtDebugLog log(false);
    qtplatform::MediaModule media(log, ARTIST_MEDIA_MODULE_PATH);
    qtplatform::QtSoundControl control(&media);
    qtplatform::QtSoundFactory factory(songs, control);
    bool onDevice = false;
    // The first run also starts the network and audio machinery of the process; it is shown apart.
    const double cold = firstSampleMs(factory, url, onDevice);
    std::vector<double> warm;
    for (int i = 0; i < std::max(runs, 15); ++i) {
        const double ms = firstSampleMs(factory, url, onDevice);
        if (ms < 0) {
            std::fprintf(stderr, "no sample reached the output within 5 s\n");
            return 1;
        }
        warm.push_back(ms);
    }
    std::printf("load+play to first sample handed to the %s: median of %zu %.1f ms, worst %.1f ms, first in "
                "the process %.1f ms (goal <= 100 ms)\n",
                onDevice ? "audio device (QAudioSink)" : "null output", warm.size(), median(warm),
                *std::max_element(warm.begin(), warm.end()), cold);
    int loadedMs = 0;
    std::vector<double> stalls;
    for (int i = 0; i < runs; ++i) {
        stalls.push_back(longestStallMs(factory, url, static_cast<int>(audioSeconds * 1000), loadedMs));
    }
    std::printf("longest wait of a 1 ms timer while the whole file downloads and decodes (%d ms of audio): "
                "median of %d %.1f ms, worst %.1f ms\n",
                loadedMs, runs, median(stalls), *std::max_element(stalls.begin(), stalls.end()));
    server.stop();
    serving.join();
    return 0;
}
