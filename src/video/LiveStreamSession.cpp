/*
 * Keeps a live stream on screen across dropped connections. open() starts a new generation and
 * connect() wires the events; a success status leads through onConnectionStatus() to
 * startStream(), which builds the surface and plays. A later drop goes to scheduleReconnect(),
 * which sets the old connection, stream and surface aside and starts a timer that comes back to
 * connect() with the same generation. What was set aside is released on the next success or in
 * close(). Callbacks carry the generation they were made in, so raising m_generation silences an
 * earlier session.
 */
#include "video/LiveStreamSession.h"

#include "net/HostsReachability.h"
#include "platform/stage/Clip.h"
#include "platform/stage/Controls.h"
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
    // close() raises m_generation and the next line raises it again, so a first open() goes from 0
    // to 2. Closing first also stops a pending retry timer, which would otherwise fire into the
    // new session.
    close();
    const std::uint64_t generation = ++m_generation;
    m_streamName = streamName;
    m_address = address;
    m_connectedOnce = false;
    m_reconnectAttempt = 0;
    connect(generation);
}

void LiveStreamSession::connect(std::uint64_t generation) {
    const std::string& address = m_address;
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
    // Attached before connect() so that an early status is not missed. A retry reuses the
    // generation of its session, so the number cannot tell two tries apart; the events of a
    // dropped connection have to be emptied in scheduleReconnect() instead.
    m_connection->setEvents(std::move(events));
    logLine("connecting to " + address);
    m_connection->connect(address, platform::ObjectEncoding::Amf0);
}

void LiveStreamSession::onConnectionStatus(const std::string& code, std::uint64_t generation) {
    if (generation != m_generation || !m_connection) {
        return;
    }
    logLine(code);
    // Success counts only while there is no stream, so a repeated success status does not build a
    // second one. After a drop m_stream has been moved away, which lets the retry's success in.
    if (code == "NetConnection.Connect.Success" && !m_stream) {
        // Stays set when later tries fail, so each failed retry schedules the next. Resetting the
        // attempt count makes the delays start again from the shortest.
        m_connectedOnce = true;
        m_reconnectAttempt = 0;
        releaseLostConnection();
        startStream();
    } else if (m_connectedOnce &&
               (code == "NetConnection.Connect.Closed" || code == "NetConnection.Connect.Failed" ||
                code == "NetConnection.Connect.Rejected")) {
        scheduleReconnect(generation);
    }
}

void LiveStreamSession::scheduleReconnect(std::uint64_t generation) {
    // One drop can report more than one code, such as Failed and then Closed; while the timer
    // runs, the later ones change nothing.
    if (m_reconnectTimer) {
        return;
    }
    // The dropped connection's stream keeps its last picture on the surface until a new one takes over.
    if (m_stream || m_surface) {
        // After a success the live objects move to the lost members. When a retry fails there is
        // no stream or surface yet, so the other branch closes just the new connection and leaves
        // the old picture alone.
        releaseLostConnection();
        m_lostConnection = std::move(m_connection);
        m_lostStream = std::move(m_stream);
        m_lostSurface = std::move(m_surface);
        if (m_lostConnection) {
            m_lostConnection->setEvents({});
        }
        if (m_lostStream) {
            m_lostStream->setEvents({});
        }
    } else if (m_connection) {
        m_connection->setEvents({});
        m_connection->close();
        m_connection.reset();
    }
    showReconnecting(true);
    // The delay uses the count before the increment and the log shows it after: the first try
    // following a success takes the delay for 0 and is logged as try 1, the next takes the delay
    // for 1 and is logged as try 2.
    const int delayMs = net::HostsReachability::probeDelayMs(m_reconnectAttempt++);
    logLine("connection lost; reconnecting in " + std::to_string(delayMs) + " ms (try " +
            std::to_string(m_reconnectAttempt) + ")");
    m_reconnectTimer =
        m_player.platform().clock.startTimer(delayMs, false, m_player.whileShowing().wrap([this, generation] {
            // Cleared before reconnecting, since a non-zero id would make scheduleReconnect()
            // ignore the failure of this very try.
            m_reconnectTimer = 0;
            reconnect(generation);
        }));
}

void LiveStreamSession::reconnect(std::uint64_t generation) {
    if (generation != m_generation) {
        return;
    }
    logLine("reconnecting");
    connect(generation);
}

void LiveStreamSession::showReconnecting(bool shown) {
    if (stage::TextField* text = dynamic_cast<stage::TextField*>(m_player.child(kReconnectText))) {
        text->setText(shown ? kReconnecting : "");
        m_player.bringToFront(text);
    }
}

void LiveStreamSession::releaseLostConnection() {
    // The surface goes first because it shows the stream's view, then the stream, then the
    // connection that created it. Each is checked separately, so a call with nothing set aside
    // does nothing.
    if (m_lostSurface) {
        m_lostSurface->player().stop();
        m_player.removeChild(m_lostSurface.get());
        m_lostSurface.reset();
    }
    if (m_lostStream) {
        m_lostStream->close();
        m_lostStream.reset();
    }
    if (m_lostConnection) {
        m_lostConnection->close();
        m_lostConnection.reset();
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
    // The geometry is copied once, so moving the area later does not move the surface. Without the
    // area the surface is still added and the stream still plays.
    if (const stage::DisplayObject* area = m_player.child(kArea)) {
        m_surface->setPosition(area->x(), area->y());
        m_surface->setSize(area->width(), area->height());
    } else {
        logLine(std::string("no ") + kArea + " in the layout; the stream has no place");
    }
    m_player.addChild(m_surface, stage::ChildLifetime::Showing);
    showReconnecting(false);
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
    // Raised before the teardown, so a status that arrives while things are being closed is
    // already out of date and cannot schedule a reconnect.
    ++m_generation;
    if (m_reconnectTimer) {
        m_player.platform().clock.stopTimer(m_reconnectTimer);
        m_reconnectTimer = 0;
    }
    releaseLostConnection();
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
