#pragma once

#include "platform/NetworkStatus.h"

namespace fake {

// The system's network as a test sets it: becomeReachable() is the moment a cable goes back in.
class FakeNetworkStatus : public platform::NetworkStatus {
public:
    void setOnReachable(std::function<void()> onReachable) override {
        m_onReachable = std::move(onReachable);
    }

    void becomeUnreachable() { m_reachable = false; }
    // Reports the change only when the network was down, as the system does.
    void becomeReachable();
    bool isWatched() const { return static_cast<bool>(m_onReachable); }

private:
    bool m_reachable = true;
    std::function<void()> m_onReachable;
};

} // namespace fake
