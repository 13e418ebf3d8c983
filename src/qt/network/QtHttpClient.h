#pragma once

#include "platform/DebugLog.h"
#include "qt/NetworkHttpClient.h"

#include <QNetworkAccessManager>
#include <QObject>

#include <chrono>
#include <cstddef>

namespace qtplatform {

// HTTP on QNetworkAccessManager, on the event thread.
//
// Only http and https URLs are fetched: addresses come from host replies, and a file: or data: URL must not
// read the device's files. Redirects stay as the access manager has them by default; cookies are neither sent
// nor kept. Nothing about a request but its URL and why it failed is logged.
//
// Reply bodies are read as they arrive, so a long reply never holds the event thread, and a reply that passes
// its kind's limit (platform::replyLimitOf) or stalls for stallTimeout() is aborted and fails.
class QtHttpClient : public NetworkHttpClient {
public:
    static constexpr std::chrono::milliseconds kDefaultStallTimeout{30000};

    explicit QtHttpClient(platform::DebugLog& log);
    ~QtHttpClient() override;

    void send(const platform::HttpRequest& request,
              std::function<void(const platform::HttpResult&)> onDone) override;

    QNetworkAccessManager& manager() override { return m_manager; }

    // How long a transfer may go without a byte moving before it fails; applies to requests sent later.
    void setStallTimeout(std::chrono::milliseconds timeout) { m_stallTimeout = timeout; }
    std::chrono::milliseconds stallTimeout() const { return m_stallTimeout; }

private:
    // Delivers a result from the event loop, so that onDone never runs inside send().
    void deliverLater(platform::HttpResult result, std::function<void(const platform::HttpResult&)> onDone);

    platform::DebugLog& m_log;
    std::chrono::milliseconds m_stallTimeout = kDefaultStallTimeout;
    QNetworkAccessManager m_manager;
    QObject m_context;
};

} // namespace qtplatform
