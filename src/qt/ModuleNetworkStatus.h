#pragma once

#include "platform/NetworkStatus.h"

#include <memory>

namespace platform {
class DebugLog;
}

namespace qtplatform {

class NetworkModule;

// The platform's network status: the network module's, made when the first watcher comes. Without a module
// it never reports, as the contract allows.
class ModuleNetworkStatus : public platform::NetworkStatus {
public:
    ModuleNetworkStatus(NetworkModule& module, platform::DebugLog& log) : m_module(module), m_log(log) {}

    void setOnReachable(std::function<void()> onReachable) override;

private:
    NetworkModule& m_module;
    platform::DebugLog& m_log;
    std::unique_ptr<platform::NetworkStatus> m_status;
    bool m_watched = false;
};

} // namespace qtplatform
