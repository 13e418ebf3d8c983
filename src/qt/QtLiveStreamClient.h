#pragma once

#include "platform/DebugLog.h"
#include "platform/LiveStream.h"
#include "platform/LiveVideoView.h"
#include "qt/LiveSoundQueue.h"
#include "qt/PcmPlayback.h"
#include "qt/QtSoundControl.h"

#include <QObject>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class QPluginLoader;

namespace qtplatform {

struct RtmpOrders;
class ConnectionCore;
class LiveMediaEngine;
class RtmpWorkerSink;

// A stream of a QtLiveConnection. Its pictures come decoded from the connection's worker and are handed to
// the views; its sound, decoded there too, waits in the connection's LiveSoundQueue, which the platform's
// PCM output reads as it plays. The event thread hears of the sound only while no output reads it (before
// the first sound, while silenced, at a new rate). The sound switch (stopAllSound) silences it until the
// next play(); a muted view silences it while muted.
class QtLiveStream : public platform::LiveStream {
public:
    QtLiveStream(std::shared_ptr<RtmpOrders> orders, std::weak_ptr<ConnectionCore> connection,
                 std::string address, std::shared_ptr<LiveSoundQueue> soundQueue, QtSoundControl& sound);
    ~QtLiveStream() override;

    void setEvents(platform::LiveEvents events) override { m_events = std::move(events); }
    std::unique_ptr<platform::VideoPlayer> videoView() override;
    void setBufferTime(double seconds) override;
    void play(const std::string& name) override;
    void close() override;

    platform::PlaybackPhase phase() const override { return m_feed->phase(); }
    const std::string& name() const override { return m_name; }
    int picturesReceived() const override { return m_feed->picturesReceived(); }

    // From the connection, on the event thread.
    void status(const std::string& code);
    void error(const std::string& text);
    void picture(std::shared_ptr<const platform::Picture> picture);
    // Sound waits in the queue while no output reads it.
    void soundArrived();
    void connectionEnded();
    bool isClosed() const { return m_closed; }

    // Sound frames (stereo) handed to the output so far, and those silenced by the switch or a mute.
    std::int64_t soundFramesPlayed() const { return m_playback.handedFrames(); }
    std::int64_t silencedSoundFrames() const { return m_silencedFrames; }
    bool soundIsRunning() const { return m_playback.isRunning(); }

private:
    std::size_t readSound(std::int16_t* out, std::size_t maxFrames);
    bool silenced() const { return m_switchedOff || m_feed->isMuted(); }
    void silenceSoon();
    void silence();

    std::shared_ptr<RtmpOrders> m_orders;
    std::weak_ptr<ConnectionCore> m_connection;
    std::string m_address;
    platform::LiveEvents m_events;
    std::shared_ptr<platform::LivePictureFeed> m_feed = std::make_shared<platform::LivePictureFeed>();
    std::string m_name;
    int m_bufferMs = 0;
    bool m_closed = false;
    bool m_switchedOff = false;
    std::shared_ptr<LiveSoundQueue> m_soundQueue;
    PcmPlayback m_playback;
    int m_sampleRate = 0;
    std::int64_t m_silencedFrames = 0;
    bool m_silenceDue = false;
    // Calls queued to the event thread for this stream, dropped with it.
    QObject m_context;
};

// Connections on librtmp, each with a worker thread of its own that does the network and the decoding; the
// results are posted to the event thread (see LiveConnection for the contract).
// The workers' code (librtmp, libavcodec, libswscale) is the live media module beside the executable, loaded
// on the first connection under the app modules' rules (PluginFileCheck) and never unloaded, as a worker
// left running at exit still runs its code. Without the module every connection fails
// (NetConnection.Connect.Failed, after an error naming why), and the reason is logged once.
class QtLiveStreamClient : public platform::LiveStreamClient {
public:
    // `moduleFile` is a path, or a file name in the executable's folder.
    QtLiveStreamClient(QtSoundControl& sound, platform::DebugLog& log, std::string moduleFile);
    ~QtLiveStreamClient() override;
    QtLiveStreamClient(const QtLiveStreamClient&) = delete;
    QtLiveStreamClient& operator=(const QtLiveStreamClient&) = delete;

    std::unique_ptr<platform::LiveConnection> createConnection() override;

    // Starts a worker for a connection; workers that have finished are joined on the way.
    void startWorker(const std::string& address, std::shared_ptr<RtmpOrders> orders,
                     std::shared_ptr<RtmpWorkerSink> sink);
    std::size_t runningWorkers();
    // Whether the live media module is loaded (it is, from the first connection on, when it passes).
    bool engineLoaded() const { return m_engine != nullptr; }

private:
    void joinFinished();
    LiveMediaEngine* engine();

    struct Running {
        std::thread thread;
        std::shared_ptr<RtmpOrders> orders;
    };
    QtSoundControl& m_sound;
    platform::DebugLog& m_log;
    std::string m_moduleFile;
    std::unique_ptr<QPluginLoader> m_loader;
    LiveMediaEngine* m_engine = nullptr;
    std::string m_refusal;
    bool m_loadTried = false;
    std::vector<Running> m_workers;
};

} // namespace qtplatform
