#pragma once

#include "platform/Clock.h"
#include "platform/LiveStream.h"
#include "platform/LiveVideoView.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fake {

class FakeLiveStreamClient;
class FakeLiveConnection;

// A simulated stream. Once played, the simulated server answers after kAnswerMs: a published name gets
// "NetStream.Play.Reset" and "NetStream.Play.Start" and then a picture every kPictureIntervalMs; any other
// name gets "NetStream.Play.StreamNotFound". The test can add statuses and errors at chosen times, and end
// the stream. Everything happens on the virtual clock, never inside the logic's calls.
class FakeLiveStream : public platform::LiveStream {
public:
    static constexpr int kAnswerMs = 20;
    static constexpr int kPictureIntervalMs = 66;

    FakeLiveStream(FakeLiveConnection& connection, platform::Clock& clock);
    ~FakeLiveStream() override;

    void setEvents(platform::LiveEvents events) override { m_events = std::move(events); }
    std::unique_ptr<platform::VideoPlayer> videoView() override;
    void setBufferTime(double seconds) override { m_bufferSeconds = seconds; }
    void play(const std::string& name) override;
    void close() override;

    platform::PlaybackPhase phase() const override { return m_feed->phase(); }
    const std::string& name() const override { return m_name; }
    int picturesReceived() const override { return m_feed->picturesReceived(); }

    // Test controls and readings.
    double bufferTimeSeconds() const { return m_bufferSeconds; }
    bool isClosed() const { return m_closed; }
    const std::vector<std::string>& namesPlayed() const { return m_namesPlayed; }
    void reportAfter(int delayMs, const std::string& code);
    void errorAfter(int delayMs, const std::string& error);
    // The publisher stops: "NetStream.Play.UnpublishNotify", no more pictures, phase Ended.
    void endAfter(int delayMs);
    // Called by the connection when it closes or the server goes away.
    void connectionEnded();

private:
    void answerPlay();
    void startPictures();
    void stopPictures();
    void deliverPicture();
    void report(const std::string& code);
    platform::TimerId later(int delayMs, std::function<void()> action);

    FakeLiveConnection* m_connection;
    platform::Clock& m_clock;
    platform::LiveEvents m_events;
    std::shared_ptr<platform::LivePictureFeed> m_feed = std::make_shared<platform::LivePictureFeed>();
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::string m_name;
    std::vector<std::string> m_namesPlayed;
    double m_bufferSeconds = 0;
    bool m_closed = false;
    platform::TimerId m_pictureTimer = 0;
};

// A simulated connection. connect() is answered by the client's scripted outcome after its delay; an
// address that does not start with "rtmp://" fails. The test can report more statuses and errors, or make
// the server go away.
class FakeLiveConnection : public platform::LiveConnection {
public:
    FakeLiveConnection(FakeLiveStreamClient& client, platform::Clock& clock);
    ~FakeLiveConnection() override;

    void setEvents(platform::LiveEvents events) override { m_events = std::move(events); }
    void connect(const std::string& address, platform::ObjectEncoding encoding) override;
    bool isConnected() const override { return m_connected; }
    std::unique_ptr<platform::LiveStream> createStream() override;
    void close() override;
    const std::string& address() const override { return m_address; }

    // Test controls and readings.
    bool isClosed() const { return m_closed; }
    platform::ObjectEncoding encoding() const { return m_encoding; }
    FakeLiveStream* stream() const { return m_stream; }
    bool publishes(const std::string& name) const;
    void reportAfter(int delayMs, const std::string& code);
    void errorAfter(int delayMs, const std::string& error);
    // The server goes away: "NetConnection.Connect.Closed", and the stream ends.
    void goAwayAfter(int delayMs);

private:
    friend class FakeLiveStream;
    void report(const std::string& code);
    void later(int delayMs, std::function<void()> action);

    FakeLiveStreamClient& m_client;
    platform::Clock& m_clock;
    platform::LiveEvents m_events;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
    std::string m_address;
    platform::ObjectEncoding m_encoding = platform::ObjectEncoding::Amf0;
    bool m_asked = false;
    bool m_connected = false;
    bool m_closed = false;
    FakeLiveStream* m_stream = nullptr;
};

// The simulated server side: which names are published and how connects are answered, and the connections
// the logic made (live ones, and every address asked for).
class FakeLiveStreamClient : public platform::LiveStreamClient {
public:
    explicit FakeLiveStreamClient(platform::Clock& clock) : m_clock(clock) {}
    std::unique_ptr<platform::LiveConnection> createConnection() override;

    // How later connects are answered: a status after a delay. "" leaves every connect unanswered.
    void answerConnectsWith(std::string code, int delayMs = 50) {
        m_connectAnswer = std::move(code);
        m_connectDelayMs = delayMs;
    }
    void publish(const std::string& name) { m_published.insert(name); }
    void unpublish(const std::string& name) { m_published.erase(name); }

    const std::string& connectAnswer() const { return m_connectAnswer; }
    int connectDelayMs() const { return m_connectDelayMs; }
    bool publishes(const std::string& name) const { return m_published.count(name) > 0; }

    std::vector<FakeLiveConnection*> connections() const { return m_live; }
    FakeLiveConnection* latest() const { return m_live.empty() ? nullptr : m_live.back(); }
    const std::vector<std::string>& addressesAsked() const { return m_addresses; }

private:
    friend class FakeLiveConnection;
    platform::Clock& m_clock;
    std::string m_connectAnswer = "NetConnection.Connect.Success";
    int m_connectDelayMs = 50;
    std::set<std::string> m_published;
    std::vector<FakeLiveConnection*> m_live;
    std::vector<std::string> m_addresses;
};

} // namespace fake
