#pragma once

#include "platform/HttpClient.h"

#include <QObject>

namespace qtplatform {

class NetworkModule;

// The platform's HTTP client: the network module's, once it is loaded. Requests sent while the module is
// held wait for it, in order; without a module each fails with the reason.
class ModuleHttpClient : public platform::HttpClient {
public:
    explicit ModuleHttpClient(NetworkModule& module) : m_module(module) {}

    void send(const platform::HttpRequest& request,
              std::function<void(const platform::HttpResult&)> onDone) override;

private:
    NetworkModule& m_module;
    // Failures are delivered through it, from the event loop; it goes first, and they with it.
    QObject m_context;
};

} // namespace qtplatform
