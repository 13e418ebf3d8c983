/*
 * Runs one RTMP connection as a loop on the calling thread: follow the orders, wait for data, read
 * a packet, handle it. The server's answer to connect is held back from librtmp until a play order
 * arrives, because handing it over is what makes librtmp create and play the stream. Other packets
 * go on to librtmp once the worker has looked at them, except commands that do not decode.
 * Pictures and sound pass through the decoders to the sink while m_streaming is set. Orders are
 * read under the mutex of RtmpOrders; the Worker's own state belongs to this one thread.
 */
#include "qt/live/RtmpWorker.h"

#include "qt/live/LiveMediaDecoder.h"
#include "qt/live/RtmpCommand.h"

#include <librtmp/log.h>
#include <librtmp/rtmp.h>

#include <poll.h>

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace qtplatform {

namespace {

// How long the worker waits for data before it looks at the clock again. An order wakes it at once; without
// a wake-up channel it polls for orders.
constexpr int kWaitMs = 500;
constexpr int kPollForOrdersMs = 20;
// How long after NetStream.Play.Start a stream may stay without pictures before it is reported.
constexpr auto kNoPictureAfter = std::chrono::seconds(10);

constexpr std::uint8_t kPacketAudio = 0x08;
constexpr std::uint8_t kPacketVideo = 0x09;

// librtmp's own diagnostics go to the connection they concern: each worker thread names its sink.
thread_local RtmpWorkerSink* t_sink = nullptr;

// Level numbers rise as messages get less serious, so those above RTMP_LOGERROR are dropped, as is
// a message from a thread without a sink. Text past 511 characters is cut off.
void logFromLibrary(int level, const char* format, va_list arguments) {
    if (level > RTMP_LOGERROR || !t_sink) {
        return;
    }
    char line[512];
    std::vsnprintf(line, sizeof line, format, arguments);
    t_sink->error(std::string("rtmp: ") + line);
}

class Worker {
public:
    Worker(std::string address, std::shared_ptr<RtmpOrders> orders, std::shared_ptr<RtmpWorkerSink> sink)
        : m_url(std::move(address) + " live=1 timeout=5"), m_orders(std::move(orders)),
          m_sink(std::move(sink)) {}
    // The connection is closed in the body, before the members go, because librtmp holds pointers
    // into m_url and m_playPath. m_held tells whether the body of the connect answer is still
    // owned here.
    ~Worker() {
        if (m_held) {
            RTMPPacket_Free(&m_heldConnectAnswer);
        }
        if (m_rtmp) {
            RTMP_Close(m_rtmp);
            RTMP_Free(m_rtmp);
        }
    }

    void run() {
        if (!connect()) {
            if (!stopAsked()) {
                m_sink->status("NetConnection.Connect.Failed");
            }
            return;
        }
        while (!stopAsked()) {
            // Done on each pass, whether or not data came, so that a busy stream does not delay an
            // order and a silent one still gets its picture check.
            followOrders();
            if (!RTMP_IsConnected(m_rtmp)) {
                break;
            }
            checkPictureArrival();
            if (!dataWaiting()) {
                continue;
            }
            RTMPPacket packet{};
            if (!RTMP_ReadPacket(m_rtmp, &packet)) {
                break;
            }
            // A read takes in one chunk, not a whole message: at the protocol's default chunk size
            // of 128 bytes, a 300-byte message is ready on the third read. librtmp keeps the
            // partial body meanwhile, so nothing is freed here.
            if (!RTMPPacket_IsReady(&packet) || packet.m_nBodySize == 0) {
                continue;
            }
            handle(packet);
        }
        // An end that was asked for is not reported.
        if (!stopAsked()) {
            m_sink->status(m_connectAnswered ? "NetConnection.Connect.Closed"
                                             : "NetConnection.Connect.Failed");
        }
    }

private:
    bool stopAsked() {
        std::lock_guard lock(m_orders->mutex);
        return m_orders->stop;
    }

    bool connect() {
        m_rtmp = RTMP_Alloc();
        if (!m_rtmp) {
            return false;
        }
        RTMP_Init(m_rtmp);
        // librtmp keeps pointers into the address it parses: m_url lives as long as the connection.
        if (!RTMP_SetupURL(m_rtmp, m_url.data())) {
            m_sink->error("not an RTMP address: " + m_url.substr(0, m_url.find(' ')));
            return false;
        }
        return RTMP_Connect(m_rtmp, nullptr) != 0;
    }

    bool dataWaiting() {
        // Bytes librtmp has already read from the socket are invisible to poll(), so without this
        // check a packet in its buffer could wait until more data or the time limit came.
        if (m_rtmp->m_sb.sb_size > 0) {
            return true;
        }
        pollfd descriptors[2] = {{RTMP_Socket(m_rtmp), POLLIN, 0}, {m_orders->wakeFd, POLLIN, 0}};
        const bool wakeable = m_orders->wakeFd >= 0;
        // Zero is the time limit and a negative result a failure or an interruption; in both cases
        // run() goes round again and looks at the orders.
        if (::poll(descriptors, wakeable ? 2 : 1, wakeable ? kWaitMs : kPollForOrdersMs) <= 0) {
            return false;
        }
        if (wakeable && (descriptors[1].revents & POLLIN)) {
            // Left signalled, the channel would end each later poll() at once. The order itself is
            // read by followOrders() on the next pass.
            m_orders->clearWake();
        }
        return (descriptors[0].revents & POLLIN) != 0;
    }

    void followOrders() {
        std::string name;
        int bufferMs = 0;
        bool play = false;
        bool stopStream = false;
        {
            // The orders are copied and the two one-time flags reset under the lock; the librtmp
            // calls come after it is released, so a thread giving orders does not wait for the
            // network.
            std::lock_guard lock(m_orders->mutex);
            play = m_orders->playAsked;
            m_orders->playAsked = false;
            name = m_orders->playName;
            bufferMs = m_orders->bufferMs;
            stopStream = m_orders->stopStream;
            m_orders->stopStream = false;
        }
        if (stopStream && m_streaming) {
            // Clearing this is enough to make video() and audio() drop what the server still
            // sends. The stream itself can be deleted only once librtmp has its id, which is
            // negative until then.
            m_streaming = false;
            if (m_rtmp->m_stream_id >= 0) {
                RTMP_DeleteStream(m_rtmp);
            }
        }
        // Needs the held connect answer, and m_playing is not reset, so one Worker starts at most
        // one stream.
        if (play && m_held && !m_playing) {
            startStream(name, bufferMs);
        }
    }

    void startStream(const std::string& name, int bufferMs) {
        m_playing = true;
        m_streaming = true;
        m_playPath = name;
        // librtmp gets a pointer, not a copy, which is why the name is kept in a member. Name and
        // buffer length must be set before the held answer is handed over, since librtmp uses them
        // for the play request that follows from it.
        m_rtmp->Link.playpath.av_val = m_playPath.data();
        m_rtmp->Link.playpath.av_len = static_cast<int>(m_playPath.size());
        RTMP_SetBufferMS(m_rtmp, bufferMs);
        // The connect answer, held back so far: librtmp now asks for the stream and plays it by this name.
        RTMP_ClientPacket(m_rtmp, &m_heldConnectAnswer);
        RTMPPacket_Free(&m_heldConnectAnswer);
        m_held = false;
    }

    // Owns the packet's body: it is freed on each way out except when command() has kept it.
    void handle(RTMPPacket& packet) {
        switch (packet.m_packetType) {
        case kPacketVideo:
            video(packet);
            break;
        case kPacketAudio:
            audio(packet);
            break;
        case kRtmpPacketInvoke:
        case kRtmpPacketFlexMessage: {
            const auto decoded = readRtmpCommand(packet.m_packetType, packet.m_body, packet.m_nBodySize);
            if (!decoded) {
                // Not for librtmp either: a body we refuse may keep its decoder busy for seconds.
                m_sink->error("an undecodable command from the server");
                RTMPPacket_Free(&packet);
                return;
            }
            if (command(packet, *decoded)) {
                return; // kept for later
            }
            break;
        }
        default:
            break;
        }
        // librtmp needs these packets for its own part of the protocol, such as changes of chunk
        // size, pings and the answer that carries the stream id.
        RTMP_ClientPacket(m_rtmp, &packet);
        RTMPPacket_Free(&packet);
    }

    // Returns true when the packet was kept (the connect answer until the stream is asked for).
    bool command(RTMPPacket& packet, const RtmpCommand& read) {
        // Only the first such answer belongs to connect. Later ones, such as the answer to the
        // stream's creation, return false and reach librtmp through handle().
        if (!m_connectAnswered && (read.method == "_result" || read.method == "_error")) {
            m_connectAnswered = true;
            // The server's code wins; without one the method decides, so a bare "_error" becomes
            // "NetConnection.Connect.Failed".
            const std::string code = read.code.empty()
                                         ? (read.method == "_result" ? "NetConnection.Connect.Success"
                                                                     : "NetConnection.Connect.Failed")
                                         : read.code;
            m_sink->status(code);
            if (code == "NetConnection.Connect.Success") {
                // This copies the structure but shares the body, so returning true is what keeps
                // handle() from freeing it.
                m_heldConnectAnswer = packet;
                m_held = true;
                return true;
            }
            return false;
        }
        if (read.method == "onStatus" && !read.code.empty()) {
            if (read.code == "NetStream.Play.Start") {
                m_playStartedAt = std::chrono::steady_clock::now();
                // Starts the clock for checkPictureArrival(); a picture decoded in video() stops
                // it.
                m_waitingForPicture = true;
            }
            m_sink->status(read.code);
        } else if (read.method == "close") {
            m_sink->status("NetConnection.Connect.Closed");
        }
        return false;
    }

    void video(const RTMPPacket& packet) {
        if (!m_streaming) {
            return;
        }
        std::string error;
        m_video.setOutputSize(m_sink->wantedPictureSize());
        // Each packet is decoded even when the sink wants no picture, because H.264 pictures can
        // depend on earlier ones.
        auto pictures =
            m_video.feed(reinterpret_cast<const std::uint8_t*>(packet.m_body), packet.m_nBodySize, error);
        if (!error.empty()) {
            m_sink->error(error);
        }
        if (!pictures.empty()) {
            m_waitingForPicture = false;
            // Only the newest picture is passed on: if one packet completes three, the first two
            // are skipped.
            if (m_sink->wantsPicture()) {
                m_sink->picture(std::move(pictures.back()), m_video.sourceSize());
            }
        }
    }

    void audio(const RTMPPacket& packet) {
        if (!m_streaming) {
            return;
        }
        std::string error;
        std::vector<std::int16_t> pcm;
        m_audio.feed(reinterpret_cast<const std::uint8_t*>(packet.m_body), packet.m_nBodySize, pcm, error);
        if (!error.empty()) {
            m_sink->error(error);
        }
        // The rate is 0 until the decoder has learned it, and samples cannot be played without
        // one.
        if (!pcm.empty() && m_audio.sampleRate() > 0) {
            m_sink->sound(std::move(pcm), m_audio.sampleRate());
        }
    }

    void checkPictureArrival() {
        if (m_waitingForPicture && std::chrono::steady_clock::now() - m_playStartedAt > kNoPictureAfter) {
            // Reset so that the fault is reported once for each NetStream.Play.Start.
            m_waitingForPicture = false;
            m_sink->error("no picture 10 s after NetStream.Play.Start");
        }
    }

    std::string m_url;
    std::shared_ptr<RtmpOrders> m_orders;
    std::shared_ptr<RtmpWorkerSink> m_sink;
    RTMP* m_rtmp = nullptr;
    RTMPPacket m_heldConnectAnswer{};
    bool m_held = false;
    bool m_connectAnswered = false;
    bool m_playing = false;
    bool m_streaming = false;
    bool m_waitingForPicture = false;
    std::chrono::steady_clock::time_point m_playStartedAt;
    std::string m_playPath;
    LiveVideoDecoder m_video;
    LiveAudioDecoder m_audio;
};

} // namespace

void runRtmpWorker(std::string address, std::shared_ptr<RtmpOrders> orders,
                   std::shared_ptr<RtmpWorkerSink> sink) {
    static std::once_flag routed;
    // librtmp has one log level and one callback for the whole process, so they are set once and
    // t_sink sorts the messages by thread.
    std::call_once(routed, [] {
        RTMP_LogSetLevel(RTMP_LOGERROR);
        RTMP_LogSetCallback(logFromLibrary);
    });
    t_sink = sink.get();
    {
        // The inner scope closes the connection while t_sink is still set, so errors from closing
        // reach the sink too. The pointers are copied into the Worker, not moved, since the sink
        // and the orders are still needed after it has gone.
        Worker worker(std::move(address), orders, sink);
        worker.run();
    }
    t_sink = nullptr;
    orders->finished = true;
}

} // namespace qtplatform
