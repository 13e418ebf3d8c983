/*
 * Serves platforms without live streams: one shared client hands out connections that stay
 * disconnected and give nullptr for a stream, so callers run the same code as elsewhere.
 */
#include "platform/LiveStream.h"

namespace platform {
namespace {

class UnavailableConnection : public LiveConnection {
public:
    void setEvents(LiveEvents) override {}
    void connect(const std::string& address, ObjectEncoding) override {
        // The first non-empty address stays, as a repeated connect() has no effect by contract.
        if (m_address.empty()) {
            m_address = address;
        }
    }
    bool isConnected() const override { return false; }
    std::unique_ptr<LiveStream> createStream() override { return nullptr; }
    void close() override {}
    const std::string& address() const override { return m_address; }

private:
    std::string m_address;
};

class UnavailableClient : public LiveStreamClient {
public:
    std::unique_ptr<LiveConnection> createConnection() override {
        return std::make_unique<UnavailableConnection>();
    }
};

} // namespace

LiveStreamClient& liveStreamsUnavailable() {
    static UnavailableClient client;
    return client;
}

} // namespace platform
