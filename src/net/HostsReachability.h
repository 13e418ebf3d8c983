#pragma once

#include "platform/Clock.h"
#include "platform/NetworkStatus.h"

#include <cstdint>
#include <functional>

namespace net {

// Knows when the hosts are back. From a failed request until the next success the hosts count as lost, and
// are asked again with one cheap probe at growing intervals (kProbeDelaysMs, then the last of them over and
// over), and at once when the system reports its network back. Nothing is sent while the hosts answer.
// Only one probe is under way at a time: the next interval starts when it has failed.
class HostsReachability {
public:
    static constexpr int kProbeDelaysMs[] = {1000, 2000, 4000, 8000, 15000};
    // A loss this soon after a return goes on with the back-off where it stood: a host that answers the
    // probe while another stays down must not be asked every second.
    static constexpr int kRelapseMs = 30'000;
    // The wait before probe number `attempt` (0 for the first) of one loss.
    static int probeDelayMs(int attempt);

    struct Hooks {
        // Sends the probe; its end is reported with ended() like any request, then probeEnded().
        std::function<void()> sendProbe;
        // The first success after a loss.
        std::function<void()> back;
    };

    HostsReachability(platform::Clock& clock, platform::NetworkStatus& network, Hooks hooks);
    ~HostsReachability();
    HostsReachability(const HostsReachability&) = delete;
    HostsReachability& operator=(const HostsReachability&) = delete;

    // Every request to the hosts as it ends: ok when an HTTP answer came with a success status.
    void ended(bool ok);
    void probeEnded(bool ok);
    // Something else found the hosts out of reach (a sound's download): the same as a failed request.
    void lost() { ended(false); }

    bool isLost() const { return m_lost; }
    bool isProbing() const { return m_probing; }

private:
    void scheduleProbe();
    void probeNow();
    void onNetworkReachable();
    void watchNetwork();
    void stopWatchingNetwork();
    void stopTimer();

    platform::Clock& m_clock;
    platform::NetworkStatus& m_network;
    Hooks m_hooks;
    bool m_lost = false;
    bool m_probing = false;
    int m_attempt = 0;
    // The back-off where it stood at the last return, and when that was.
    int m_attemptAtReturn = -1;
    std::int64_t m_returnedAtMs = 0;
    platform::TimerId m_timer = 0;
};

} // namespace net
