/*
 * Simulates a live-stream client on a clock: a connection gives the client's prepared answer, then
 * makes streams that deliver pictures to a feed on a repeating timer. A connection has one current
 * stream at a time. The two hold plain pointers to each other, and whichever closes first clears
 * the other's pointer. Delayed work goes through later(), which drops an action whose owner has
 * been destroyed.
 */
#include "platform/fake/FakeLiveStream.h"

#include "platform/fake/FakePictureLoader.h"

#include <algorithm>

namespace fake {

FakeLiveStream::FakeLiveStream(FakeLiveConnection& connection, platform::Clock& clock)
    : m_connection(&connection), m_clock(clock) {}

FakeLiveStream::~FakeLiveStream() {
    // The handlers go first, so nothing set off by closing reaches the owner.
    m_events = {};
    close();
}

std::unique_ptr<platform::VideoPlayer> FakeLiveStream::videoView() {
    return std::make_unique<platform::LiveVideoView>(m_feed);
}

platform::TimerId FakeLiveStream::later(int delayMs, std::function<void()> action) {
    // The timer is not cancelled when the stream is destroyed; the failed lock keeps the action
    // from using a stream that is gone.
    std::weak_ptr<int> alive = m_alive;
    return m_clock.startTimer(std::max(0, delayMs), false, [alive, action = std::move(action)] {
        if (alive.lock()) {
            action();
        }
    });
}

void FakeLiveStream::play(const std::string& name) {
    if (m_closed || !m_connection) {
        return;
    }
    stopPictures();
    m_name = name;
    m_namesPlayed.push_back(name);
    m_feed->begin(m_connection->address() + " " + name);
    later(kAnswerMs, [this, name] {
        // A play() of another name in the meantime has changed m_name, so the answer to the
        // earlier one is dropped.
        if (name == m_name) {
            answerPlay();
        }
    });
}

void FakeLiveStream::answerPlay() {
    // Checked when the answer is due, not when play() was called, so a name published in between
    // is found.
    if (!m_connection || !m_connection->publishes(m_name)) {
        report("NetStream.Play.StreamNotFound");
        m_feed->fail();
        return;
    }
    report("NetStream.Play.Reset");
    report("NetStream.Play.Start");
    startPictures();
}

void FakeLiveStream::startPictures() {
    // Zero means no timer is running; the test keeps a second one from doubling the pictures.
    if (m_pictureTimer == 0) {
        std::weak_ptr<int> alive = m_alive;
        m_pictureTimer = m_clock.startTimer(kPictureIntervalMs, true, [this, alive] {
            if (alive.lock()) {
                deliverPicture();
            }
        });
    }
}

void FakeLiveStream::stopPictures() {
    if (m_pictureTimer != 0) {
        m_clock.stopTimer(m_pictureTimer);
        m_pictureTimer = 0;
    }
}

void FakeLiveStream::deliverPicture() {
    m_feed->deliver(std::make_shared<FakePicture>(m_name, 320, 240));
}

void FakeLiveStream::report(const std::string& code) {
    if (!m_closed && m_connection && m_events.onStatus) {
        m_events.onStatus(code);
    }
}

void FakeLiveStream::reportAfter(int delayMs, const std::string& code) {
    later(delayMs, [this, code] { report(code); });
}

void FakeLiveStream::errorAfter(int delayMs, const std::string& error) {
    later(delayMs, [this, error] {
        if (!m_closed && m_connection && m_events.onError) {
            m_events.onError(error);
        }
    });
}

void FakeLiveStream::endAfter(int delayMs) {
    later(delayMs, [this] {
        if (m_closed) {
            return;
        }
        // Only the pictures and the feed end. The stream stays open, so another play() can follow.
        stopPictures();
        report("NetStream.Play.UnpublishNotify");
        m_feed->end();
    });
}

void FakeLiveStream::connectionEnded() {
    stopPictures();
    if (!m_closed) {
        m_feed->end();
    }
    // The stream is not marked closed, but without a connection play() does nothing and no status
    // or error is reported.
    m_connection = nullptr;
}

void FakeLiveStream::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    stopPictures();
    m_feed->detach();
    // Empties the connection's slot only if it still holds this stream, so a newer one is left
    // alone.
    if (m_connection && m_connection->m_stream == this) {
        m_connection->m_stream = nullptr;
    }
    m_connection = nullptr;
}

FakeLiveConnection::FakeLiveConnection(FakeLiveStreamClient& client, platform::Clock& clock)
    : m_client(client), m_clock(clock) {
    // The client's list holds a plain pointer, which the destructor takes out again.
    m_client.m_live.push_back(this);
}

FakeLiveConnection::~FakeLiveConnection() {
    m_events = {};
    close();
    auto& live = m_client.m_live;
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void FakeLiveConnection::later(int delayMs, std::function<void()> action) {
    std::weak_ptr<int> alive = m_alive;
    m_clock.startTimer(std::max(0, delayMs), false, [alive, action = std::move(action)] {
        if (alive.lock()) {
            action();
        }
    });
}

void FakeLiveConnection::connect(const std::string& address, platform::ObjectEncoding encoding) {
    // A connection can be asked only once; another attempt needs a new connection.
    if (m_asked || m_closed) {
        return;
    }
    m_asked = true;
    m_address = address;
    m_encoding = encoding;
    m_client.m_addresses.push_back(address);
    if (address.rfind("rtmp://", 0) != 0 || address.size() == 7) {
        later(0, [this] { report("NetConnection.Connect.Failed"); });
        return;
    }
    // Answer and delay are taken now, so changing them on the client later does not affect this
    // attempt. An empty answer schedules nothing and leaves the connect unanswered.
    const std::string answer = m_client.connectAnswer();
    if (answer.empty()) {
        return;
    }
    later(m_client.connectDelayMs(), [this, answer] {
        // Set before the report, so the status handler can already call createStream().
        m_connected = answer == "NetConnection.Connect.Success";
        report(answer);
    });
}

bool FakeLiveConnection::publishes(const std::string& name) const {
    return m_client.publishes(name);
}

std::unique_ptr<platform::LiveStream> FakeLiveConnection::createStream() {
    if (!m_connected) {
        return nullptr;
    }
    if (m_stream) {
        // The older stream is closed before the slot is reused. The caller owns the new stream;
        // the connection keeps only a plain pointer to it.
        m_stream->close();
    }
    auto stream = std::make_unique<FakeLiveStream>(*this, m_clock);
    m_stream = stream.get();
    return stream;
}

void FakeLiveConnection::report(const std::string& code) {
    if (!m_closed && m_events.onStatus) {
        m_events.onStatus(code);
    }
}

void FakeLiveConnection::reportAfter(int delayMs, const std::string& code) {
    later(delayMs, [this, code] { report(code); });
}

void FakeLiveConnection::errorAfter(int delayMs, const std::string& error) {
    later(delayMs, [this, error] {
        if (!m_closed && m_events.onError) {
            m_events.onError(error);
        }
    });
}

void FakeLiveConnection::goAwayAfter(int delayMs) {
    later(delayMs, [this] {
        if (m_closed || !m_connected) {
            return;
        }
        // The connection is marked down and its stream ended before the report, so a handler that
        // calls createStream() gets nullptr.
        m_connected = false;
        if (m_stream) {
            m_stream->connectionEnded();
            m_stream = nullptr;
        }
        report("NetConnection.Connect.Closed");
    });
}

void FakeLiveConnection::close() {
    if (m_closed) {
        return;
    }
    m_closed = true;
    m_connected = false;
    if (m_stream) {
        // Ends the stream's feed and removes its pointer back to this connection. Unlike
        // goAwayAfter(), closing from this side reports no status.
        m_stream->connectionEnded();
        m_stream = nullptr;
    }
}

std::unique_ptr<platform::LiveConnection> FakeLiveStreamClient::createConnection() {
    return std::make_unique<FakeLiveConnection>(*this, m_clock);
}

} // namespace fake
