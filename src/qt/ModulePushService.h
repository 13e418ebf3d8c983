#pragma once

#include "platform/PushService.h"

#include <QObject>

#include <memory>
#include <string>

namespace platform {
class DebugLog;
}

namespace qtplatform {

class NetworkModule;

// The platform's push service: the network module's, made when push starts. Without a provider push is
// unsupported; without a module, registration fails with the reason.
class ModulePushService : public platform::PushService {
public:
    ModulePushService(NetworkModule& module, std::string providerBaseUrl, platform::DebugLog& log)
        : m_module(module), m_provider(std::move(providerBaseUrl)), m_log(log) {}

    bool isSupported() const override { return !m_provider.empty(); }
    bool notificationsAvailable() const override { return true; }
    void start(const std::string& senderId, bool receiveTokenInApp, platform::PushEvents events) override;

private:
    NetworkModule& m_module;
    std::string m_provider;
    platform::DebugLog& m_log;
    std::unique_ptr<platform::PushService> m_push;
    // A failure is reported through it, from the event loop, as the provider's own are.
    QObject m_context;
};

} // namespace qtplatform
