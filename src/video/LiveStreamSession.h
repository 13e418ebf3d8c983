#pragma once

#include "platform/Clock.h"
#include "platform/LiveStream.h"

#include <memory>
#include <string>

namespace stage {
class Clip;
class VideoSurface;
} // namespace stage

namespace video {

// One live-stream connection of a player clip, with its one stream and its video surface: a component the
// player owns.
//
// open() connects to the address. Every status of the connection and of the stream, and the text of every
// asynchronous error, goes to the debug log ("live"); only the connection's success is acted on: the stream
// is created, a video surface is placed over the player's `stream_area` (whose layout geometry it takes)
// showing the stream scaled to fill it, the buffer time is set to 5 seconds and the name is played. So no
// surface exists before a successful connection.
//
// A connection that drops after its success ("NetConnection.Connect.Closed") while the player still shows
// the frame that opened it is made again after 1, 2, 4, 8, then every 15 seconds (the hosts' probe back-off),
// until one succeeds: meanwhile the last picture stays, with "Reconnecting…" in the player's
// `reconnect_txt` over it, and each try goes to the debug log. On the new success the old stream and its
// surface give way to a new one, as at the first. A first connection that fails is not tried again.
//
// close() clears and removes the surface, closes the stream and the connection, whichever exist; it may be
// called at any time, and again. Events of a session that was closed, or of a player no longer showing the
// frame that opened it, do nothing.
class LiveStreamSession {
public:
    static constexpr double kBufferSeconds = 5;
    static constexpr const char* kArea = "stream_area";
    static constexpr const char* kSurfaceName = "stream_video";
    // The player's waiting indicator, stopped and hidden once the stream has its surface.
    static constexpr const char* kWaiting = "waiting";
    static constexpr const char* kReconnectText = "reconnect_txt";
    static constexpr const char* kReconnecting = "Reconnecting…";

    explicit LiveStreamSession(stage::Clip& player);
    ~LiveStreamSession();
    LiveStreamSession(const LiveStreamSession&) = delete;
    LiveStreamSession& operator=(const LiveStreamSession&) = delete;

    void open(const std::string& address, const std::string& streamName);
    void close();

    bool isOpen() const { return m_connection != nullptr; }
    bool hasSurface() const { return m_surface != nullptr; }
    // The stream is playing (not connecting, buffering or ended).
    bool isPlaying() const { return m_stream && m_stream->phase() == platform::PlaybackPhase::Playing; }
    bool isReconnecting() const { return m_reconnectTimer != 0 || m_lostConnection != nullptr; }

private:
    void connect(std::uint64_t generation);
    void onConnectionStatus(const std::string& code, std::uint64_t generation);
    void startStream();
    void scheduleReconnect(std::uint64_t generation);
    void reconnect(std::uint64_t generation);
    void showReconnecting(bool shown);
    void releaseLostConnection();
    void logLine(const std::string& line);

    stage::Clip& m_player;
    std::unique_ptr<platform::LiveConnection> m_connection;
    std::unique_ptr<platform::LiveStream> m_stream;
    std::shared_ptr<stage::VideoSurface> m_surface;
    std::string m_streamName;
    std::string m_address;
    bool m_connectedOnce = false;
    int m_reconnectAttempt = 0;
    platform::TimerId m_reconnectTimer = 0;
    // The dropped connection, its stream and surface, kept while reconnecting so that the last picture stays.
    std::unique_ptr<platform::LiveConnection> m_lostConnection;
    std::unique_ptr<platform::LiveStream> m_lostStream;
    std::shared_ptr<stage::VideoSurface> m_lostSurface;
    // Each open() starts a generation; events of an earlier one are dropped.
    std::uint64_t m_generation = 0;
};

} // namespace video
