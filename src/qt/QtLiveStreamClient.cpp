/*
 * Runs live connections: a worker thread for each does the streaming through a plug-in engine,
 * while the event thread handles what callers see. Orders reach the worker through RtmpOrders,
 * written under its mutex and followed by wake(). Results return through PostingSink, which posts
 * them to the event thread, where ConnectionCore hands them to the connection's callbacks or its
 * current stream. Sound takes a shorter way, through a queue that the worker fills and the output
 * reads. createStream() gives a stream only after the connection has reported success, and play()
 * then sends the worker a name.
 */
#include "qt/QtLiveStreamClient.h"

#include "qt/EngineModuleLoad.h"
#include "qt/HeapTrim.h"
#include "qt/LiveMediaEngine.h"
#include "qt/QtPicture.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPluginLoader>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>

#include <pthread.h>

namespace qtplatform {

namespace {

// At most about a second of decoded sound waits for the output; older sound is dropped, as a live stream is
// heard as it comes.
constexpr std::size_t kMaxQueuedSoundFrames = 48000;

// Codes that mark the picture feed as failed, while those of isStreamEnd() end it. Others, such as
// "NetStream.Play.Start", leave the feed alone but are still passed to the stream's callback.
bool isStreamFailure(const std::string& code) {
    return code == "NetStream.Play.StreamNotFound" || code == "NetStream.Play.Failed" ||
           code == "NetStream.Failed";
}

bool isStreamEnd(const std::string& code) {
    return code == "NetStream.Play.UnpublishNotify" || code == "NetStream.Play.Stop" ||
           code == "NetStream.Play.Complete";
}

// Runs f on the event thread.
template <class F> void post(F f) {
    // Queued even when the caller is already on the event thread, so a handler does not run inside
    // the call that caused it. Without an application object f is dropped.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
    }
}

} // namespace

// The event-thread state of one connection, shared with what its worker posts.
class ConnectionCore {
public:
    platform::LiveEvents events;
    std::string address;
    bool connected = false;
    // Set by the connection's close() and not cleared again; results that were already posted are
    // then ignored.
    bool closed = false;
    // Not owned: the caller holds the stream, and the stream's close() clears this pointer.
    QtLiveStream* stream = nullptr;
    // Filled by the worker, read by the stream's output.
    std::shared_ptr<LiveSoundQueue> sound = std::make_shared<LiveSoundQueue>(kMaxQueuedSoundFrames);

    void status(const std::string& code) {
        if (closed) {
            return;
        }
        // A search from position 0 backwards is a test for the prefix. Stream codes end here: with
        // no stream they are dropped, and the connection's own callback does not see them.
        if (code.rfind("NetStream.", 0) == 0) {
            if (stream) {
                stream->status(code);
            }
            return;
        }
        if (code == "NetConnection.Connect.Success") {
            connected = true;
        } else if (code == "NetConnection.Connect.Closed" || code == "NetConnection.Connect.Failed" ||
                   code == "NetConnection.Connect.Rejected") {
            // The stream hears of the end first, so its feed has ended by the time the
            // connection's callback runs.
            connected = false;
            if (stream) {
                stream->connectionEnded();
            }
        }
        if (events.onStatus) {
            events.onStatus(code);
        }
    }
    void error(const std::string& text) {
        if (closed) {
            return;
        }
        // An error has one receiver: while there is a stream it goes there, even if that stream
        // has no error callback.
        if (stream) {
            stream->error(text);
        } else if (events.onError) {
            events.onError(text);
        }
    }
};

namespace {

// Hands the worker's results to the event thread, where they find the connection if it still lives.
class PostingSink : public RtmpWorkerSink {
public:
    PostingSink(std::weak_ptr<ConnectionCore> core, std::shared_ptr<LiveSoundQueue> sound)
        : m_core(std::move(core)), m_sound(std::move(sound)) {}

    void status(const std::string& code) override {
        post([core = m_core, code] {
            if (auto live = core.lock()) {
                live->status(code);
            }
        });
    }
    void error(const std::string& text) override {
        post([core = m_core, text] {
            if (auto live = core.lock()) {
                live->error(text);
            }
        });
    }
    void picture(QImage image, QSize sourceSize) override {
        // Counted up on the worker's side and down on the event thread. wantsPicture() says yes
        // only at 0, so a busy event thread gets fewer pictures instead of a growing pile.
        m_picturesInFlight->fetch_add(1);
        post([core = m_core, inFlight = m_picturesInFlight, wanted = m_wanted, image = std::move(image),
              sourceSize]() mutable {
            // Done before the connection is looked up, so a picture that is then dropped also
            // makes room for the next.
            inFlight->fetch_sub(1);
            auto live = core.lock();
            if (live && !live->closed && live->stream) {
                live->stream->picture(std::make_shared<QtPicture>(std::move(image), sourceSize, wanted));
            }
        });
    }
    void sound(std::vector<std::int16_t> pcm, int sampleRate) override {
        // The samples are interleaved stereo, two to a frame: 2048 samples are 1024 frames. They
        // go straight into the shared queue, and the event thread is told only when push() returns
        // true.
        if (!m_sound->push(pcm.data(), pcm.size() / 2, sampleRate)) {
            return;
        }
        post([core = m_core] {
            auto live = core.lock();
            if (live && !live->closed && live->stream) {
                live->stream->soundArrived();
            }
        });
    }
    bool wantsPicture() const override { return m_picturesInFlight->load() == 0; }
    QSize wantedPictureSize() const override { return m_wanted->get(); }

private:
    std::weak_ptr<ConnectionCore> m_core;
    std::shared_ptr<LiveSoundQueue> m_sound;
    std::shared_ptr<std::atomic<int>> m_picturesInFlight = std::make_shared<std::atomic<int>>(0);
    // Told by whoever draws this connection's pictures.
    std::shared_ptr<WantedPictureSize> m_wanted = std::make_shared<WantedPictureSize>();
};

} // namespace

class QtLiveConnection : public platform::LiveConnection {
public:
    QtLiveConnection(QtLiveStreamClient& client, QtSoundControl& sound) : m_client(client), m_sound(sound) {}
    ~QtLiveConnection() override { close(); }

    void setEvents(platform::LiveEvents events) override { m_core->events = std::move(events); }

    void connect(const std::string& address, platform::ObjectEncoding) override {
        // librtmp speaks AMF0 only, which is what the encoding asks for.
        if (m_orders || m_core->closed) {
            return;
        }
        m_core->address = address;
        m_orders = std::make_shared<RtmpOrders>();
        m_client.startWorker(address, m_orders, std::make_shared<PostingSink>(m_core, m_core->sound));
    }

    bool isConnected() const override { return m_core->connected && !m_core->closed; }

    std::unique_ptr<platform::LiveStream> createStream() override {
        if (!isConnected()) {
            return nullptr;
        }
        // One stream at a time. The old one is closed before the new pointer is stored, because
        // its close() sends the stop order only while it is still the current stream.
        if (m_core->stream) {
            m_core->stream->close();
        }
        auto stream =
            std::make_unique<QtLiveStream>(m_orders, m_core, m_core->address, m_core->sound, m_sound);
        m_core->stream = stream.get();
        return stream;
    }

    void close() override {
        if (m_core->closed) {
            return;
        }
        // Set first, so a call that comes back here from the stream's ending returns at once.
        m_core->closed = true;
        m_core->connected = false;
        if (m_core->stream) {
            // The stream is ended but not closed. Once the pointer is cleared, its own later
            // close() finds that it is not current and sends no order.
            m_core->stream->connectionEnded();
            m_core->stream = nullptr;
        }
        if (m_orders) {
            {
                std::lock_guard lock(m_orders->mutex);
                // Ends the whole worker, where stopStream ends only what is playing. The lock is
                // released before wake(), so the woken worker can take it.
                m_orders->stop = true;
            }
            m_orders->wake();
        }
        // The worker frees its decoders once it sees the order, within a poll interval.
        HeapTrim::soon();
    }

    const std::string& address() const override { return m_core->address; }

private:
    QtLiveStreamClient& m_client;
    QtSoundControl& m_sound;
    std::shared_ptr<ConnectionCore> m_core = std::make_shared<ConnectionCore>();
    std::shared_ptr<RtmpOrders> m_orders;
};

QtLiveStream::QtLiveStream(std::shared_ptr<RtmpOrders> orders, std::weak_ptr<ConnectionCore> connection,
                           std::string address, std::shared_ptr<LiveSoundQueue> soundQueue,
                           QtSoundControl& sound)
    : m_orders(std::move(orders)), m_connection(std::move(connection)), m_address(std::move(address)),
      m_soundQueue(std::move(soundQueue)), m_playback(sound) {
    PcmPlayback::Callbacks callbacks;
    callbacks.read = [this](std::int16_t* out, std::size_t maxFrames) { return readSound(out, maxFrames); };
    // An underrun only waits for the next sound of the stream.
    callbacks.onDrained = [] {};
    callbacks.onSwitchedOff = [this] {
        // Stays set until the next play() clears it.
        m_switchedOff = true;
        silence();
    };
    m_playback.setCallbacks(std::move(callbacks));
    // What an earlier stream of the connection left is not this stream's sound.
    m_soundQueue->drop();
    // The output is not running yet, so the first sound has to be announced for soundArrived() to
    // start it.
    m_soundQueue->wantNotice();
}

QtLiveStream::~QtLiveStream() {
    // Emptied first, so nothing that close() sets off calls back into an owner that is letting the
    // stream go.
    m_events = {};
    close();
}

std::unique_ptr<platform::VideoPlayer> QtLiveStream::videoView() {
    return std::make_unique<platform::LiveVideoView>(m_feed);
}

void QtLiveStream::setBufferTime(double seconds) {
    // Held to 0 to 60 seconds and kept in milliseconds: 2.5 gives 2500 and 90 gives 60000. The
    // worker learns of it with the next play().
    m_bufferMs = static_cast<int>(std::clamp(seconds, 0.0, 60.0) * 1000);
}

void QtLiveStream::play(const std::string& name) {
    if (m_closed) {
        return;
    }
    m_name = name;
    m_switchedOff = false;
    // The feed begins before the order goes out, so the first pictures find it ready.
    m_feed->begin(m_address + " " + name);
    {
        std::lock_guard lock(m_orders->mutex);
        // Name, buffer time and the request itself change under one lock, so the worker cannot see
        // a new request with an old name.
        m_orders->playAsked = true;
        m_orders->playName = name;
        m_orders->bufferMs = m_bufferMs;
    }
    m_orders->wake();
}

void QtLiveStream::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_feed->detach();
    silence();
    // Only the current stream of a living connection may stop the worker's stream. The pointer is
    // cleared on the event thread, so pictures already posted find no stream.
    if (auto connection = m_connection.lock(); connection && connection->stream == this) {
        connection->stream = nullptr;
        {
            std::lock_guard lock(m_orders->mutex);
            m_orders->stopStream = true;
        }
        m_orders->wake();
    }
}

void QtLiveStream::status(const std::string& code) {
    if (m_closed) {
        return;
    }
    // The feed changes before the callback runs, so a callback that looks at the video sees the
    // new state.
    if (isStreamFailure(code)) {
        m_feed->fail();
    } else if (isStreamEnd(code)) {
        m_feed->end();
    }
    if (m_events.onStatus) {
        m_events.onStatus(code);
    }
}

void QtLiveStream::error(const std::string& text) {
    if (!m_closed && m_events.onError) {
        m_events.onError(text);
    }
}

void QtLiveStream::picture(std::shared_ptr<const platform::Picture> picture) {
    if (!m_closed) {
        m_feed->deliver(std::move(picture));
    }
}

void QtLiveStream::soundArrived() {
    if (m_closed) {
        return;
    }
    // Sound may have been silenced while this notice was on its way. silence() empties the queue
    // and asks for another notice, so the question comes up again with later sound.
    if (silenced()) {
        silence();
        return;
    }
    const int rate = m_soundQueue->sampleRate();
    // Starts the output for the first sound, and again when the rate changes, say from 44100 to
    // 48000. Once it runs, it fetches sound through readSound() and needs no notices.
    if (!m_playback.isRunning() || rate != m_sampleRate) {
        m_sampleRate = rate;
        m_soundQueue->stopNotices();
        m_playback.start(rate, 2);
    }
}

std::size_t QtLiveStream::readSound(std::int16_t* out, std::size_t maxFrames) {
    if (silenced()) {
        // The output cannot be halted from inside its own read.
        silenceSoon();
        return 0;
    }
    // Asks for sound at the rate the output was started with.
    return m_soundQueue->read(out, maxFrames, m_sampleRate);
}

void QtLiveStream::silenceSoon() {
    // One queued halt is enough, however often the output reads before it runs.
    if (m_silenceDue) {
        return;
    }
    m_silenceDue = true;
    QMetaObject::invokeMethod(
        &m_context,
        [this] {
            m_silenceDue = false;
            // Asked again, because the stream may have been closed or its sound allowed again
            // since the halt was queued.
            if (!m_closed && silenced()) {
                silence();
            }
        },
        Qt::QueuedConnection);
}

// Halts the output; what waits and what comes until the output starts again counts as silenced.
void QtLiveStream::silence() {
    // Halted first, so the output is no longer reading when the queue is emptied. The dropped
    // frames are added to the count: 4800 waiting frames raise it by 4800.
    m_playback.halt();
    m_silencedFrames += static_cast<std::int64_t>(m_soundQueue->drop());
    m_soundQueue->wantNotice();
}

void QtLiveStream::connectionEnded() {
    if (!m_closed) {
        m_feed->end();
        silence();
    }
}

QtLiveStreamClient::QtLiveStreamClient(QtSoundControl& sound, platform::DebugLog& log, std::string moduleFile)
    : m_sound(sound), m_log(log), m_moduleFile(std::move(moduleFile)) {}

QtLiveStreamClient::~QtLiveStreamClient() {
    // All workers get the order before any is waited for, so they wind down side by side.
    for (auto& worker : m_workers) {
        {
            std::lock_guard lock(worker.orders->mutex);
            worker.orders->stop = true;
        }
        worker.orders->wake();
    }
    // A worker ends within a poll interval unless librtmp is inside a blocking connect or read; those are not
    // waited for beyond this, so quitting the app never hangs on a server.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // The deadline is shared: if the first worker uses up the 500 ms, the second is not waited for
    // but is still joined if it has finished meanwhile.
    for (auto& worker : m_workers) {
        while (!worker.orders->finished && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // A std::thread destroyed while still joinable ends the program, so each one is either
        // joined or detached.
        if (worker.orders->finished) {
            worker.thread.join();
        } else {
            worker.thread.detach();
        }
    }
}

std::unique_ptr<platform::LiveConnection> QtLiveStreamClient::createConnection() {
    joinFinished();
    return std::make_unique<QtLiveConnection>(*this, m_sound);
}

void QtLiveStreamClient::startWorker(const std::string& address, std::shared_ptr<RtmpOrders> orders,
                                     std::shared_ptr<RtmpWorkerSink> sink) {
    joinFinished();
    LiveMediaEngine* media = engine();
    if (!media) {
        // The sink posts both reports, so the caller hears of the failure after connect() has
        // returned, just as it would from a worker.
        sink->error("live streams are not available (" + m_refusal + ")");
        sink->status("NetConnection.Connect.Failed");
        orders->finished = true;
        return;
    }
    std::thread thread([media, address, orders, sink = std::move(sink)]() mutable {
        // A server that closes while librtmp writes must not end the app: the write fails instead.
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // The mask belongs to this thread alone, so it is set here, before the engine runs, and
        // leaves the rest of the app as it was.
        pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
        media->runWorker(address, orders, std::move(sink));
    });
    // Kept with its orders, through which the destructor stops it and joinFinished() sees that it
    // has ended.
    m_workers.push_back({std::move(thread), std::move(orders)});
}

LiveMediaEngine* QtLiveStreamClient::engine() {
    // The module is tried once per client. After a failure each later call gives null at once, and
    // m_refusal still holds the reason for the error text.
    if (m_loadTried) {
        return m_engine;
    }
    m_loadTried = true;
    EngineModuleLoad module(m_moduleFile, QStringLiteral(ARTIST_LIVE_MEDIA_ENGINE_IID),
                            "a live media module");
    m_engine = module.engine<LiveMediaEngine>("it is not a live media module");
    if (!m_engine) {
        m_refusal = "module " + module.path() + " not loaded: " + module.refusal();
        m_log.write("live", "live media " + m_refusal);
        return nullptr;
    }
    // Kept for the run: its code serves every later connection.
    m_loader = module.takeLoader();
    m_log.write("live", "live media " + m_engine->version().toStdString() + " loaded");
    return m_engine;
}

void QtLiveStreamClient::joinFinished() {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        // Only workers marked finished are joined, so the event thread does not wait here for one
        // that is still streaming.
        if (it->orders->finished) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

std::size_t QtLiveStreamClient::runningWorkers() {
    // Ended workers are joined and removed first, so they do not count.
    joinFinished();
    return m_workers.size();
}

} // namespace qtplatform
