#include "video/LiveStreamSession.h"

#include "platform/stage/Clip.h"
#include "platform/stage/VideoSurface.h"

namespace video {

LiveStreamSession::LiveStreamSession(stage::Clip& player) : m_player(player) {}

LiveStreamSession::~LiveStreamSession() {
    close();
}

void LiveStreamSession::logLine(const std::string& line) {
    m_player.platform().log.write("live", m_player.className() + ": " + line);
}

void LiveStreamSession::open(const std::string& address, const std::string& streamName) {
    close();
    const std::uint64_t generation = ++m_generation;
    m_streamName = streamName;
    m_connection = m_player.platform().liveStreams.createConnection();
    const stage::CallbackScope scope = m_player.whileShowing();
    platform::LiveEvents events;
    events.onStatus =
        scope.wrap([this, generation](const std::string& code) { onConnectionStatus(code, generation); });
    events.onError = scope.wrap([this, generation](const std::string& error) {
        if (generation == m_generation) {
            logLine("connection error: " + error);
        }
    });
    m_connection->setEvents(std::move(events));
    logLine("connecting to " + address);
    m_connection->connect(address, platform::ObjectEncoding::Amf0);
}

void LiveStreamSession::onConnectionStatus(const std::string& code, std::uint64_t generation) {
    if (generation != m_generation || !m_connection) {
        return;
    }
    logLine(code);
    if (code == "NetConnection.Connect.Success" && !m_stream) {
        startStream();
    }
}

void LiveStreamSession::startStream() {
    m_stream = m_connection->createStream();
    if (!m_stream) {
        logLine("the connection gave no stream");
        return;
    }
    const std::uint64_t generation = m_generation;
    const stage::CallbackScope scope = m_player.whileShowing();
    platform::LiveEvents events;
    events.onStatus = scope.wrap([this, generation](const std::string& code) {
        if (generation == m_generation) {
            logLine(code);
        }
    });
    events.onError = scope.wrap([this, generation](const std::string& error) {
        if (generation == m_generation) {
            logLine("stream error: " + error);
        }
    });
    m_stream->setEvents(std::move(events));

    m_surface = std::make_shared<stage::VideoSurface>(m_stream->videoView());
    m_surface->setName(kSurfaceName);
    m_surface->setScaling(stage::VideoSurface::Scaling::Fill);
    if (const stage::DisplayObject* area = m_player.child(kArea)) {
        m_surface->setPosition(area->x(), area->y());
        m_surface->setSize(area->width(), area->height());
    } else {
        logLine(std::string("no ") + kArea + " in the layout; the stream has no place");
    }
    m_player.addChild(m_surface, stage::ChildLifetime::Showing);
    // The surface covers the waiting indicator; left turning, it would redraw the stage behind the stream.
    if (auto* waiting = dynamic_cast<stage::Clip*>(m_player.child(kWaiting))) {
        waiting->stop();
        waiting->setVisible(false);
    }

    m_stream->setBufferTime(kBufferSeconds);
    logLine("playing " + m_streamName);
    m_stream->play(m_streamName);
}

void LiveStreamSession::close() {
    ++m_generation;
    if (m_surface) {
        m_surface->player().stop();
        m_player.removeChild(m_surface.get());
        m_surface.reset();
    }
    if (m_stream) {
        m_stream->close();
        m_stream.reset();
    }
    if (m_connection) {
        m_connection->close();
        m_connection.reset();
    }
}

} // namespace video
