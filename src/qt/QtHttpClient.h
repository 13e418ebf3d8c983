#pragma once

#include "platform/HttpClient.h"

#include <QNetworkAccessManager>
#include <QObject>

namespace qtplatform {

// HTTP on QNetworkAccessManager, on the event thread.
//
// Only http and https URLs are fetched: addresses come from host replies, and a file: or data: URL must not
// read the device's files. Redirects and time-outs stay as the access manager has them by default; cookies
// are neither sent nor kept. Nothing about a request is logged.
class QtHttpClient : public platform::HttpClient {
public:
    QtHttpClient();
    ~QtHttpClient() override;

    void send(const platform::HttpRequest& request,
              std::function<void(const platform::HttpResult&)> onDone) override;

    QNetworkAccessManager& manager() { return m_manager; }

private:
    // Delivers a result from the event loop, so that onDone never runs inside send().
    void deliverLater(platform::HttpResult result, std::function<void(const platform::HttpResult&)> onDone);

    QNetworkAccessManager m_manager;
    QObject m_context;
};

} // namespace qtplatform
