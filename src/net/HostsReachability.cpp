/*
 * Tracks whether the hosts are lost and drives the probes that find out when they return. A failed
 * request starts the wait, the timer or a returning network sends the probe, and its result
 * arrives through ended and then probeEnded.
 */
#include "net/HostsReachability.h"

#include <algorithm>
#include <iterator>

namespace net {

int HostsReachability::probeDelayMs(int attempt) {
    const int last = static_cast<int>(std::size(kProbeDelaysMs)) - 1;
    return kProbeDelaysMs[std::clamp(attempt, 0, last)];
}

HostsReachability::HostsReachability(platform::Clock& clock, platform::NetworkStatus& network, Hooks hooks)
    : m_clock(clock), m_network(network), m_hooks(std::move(hooks)) {}

// Both callbacks capture this, so they must be gone before the object is.
HostsReachability::~HostsReachability() {
    m_network.setOnReachable(nullptr);
    stopTimer();
}

void HostsReachability::ended(bool ok) {
    if (ok) {
        if (!m_lost) {
            return;
        }
        m_lost = false;
        stopWatchingNetwork();
        m_attemptAtReturn = m_attempt;
        m_returnedAtMs = m_clock.monotonicMs();
        m_attempt = 0;
        stopTimer();
        if (m_hooks.back) {
            m_hooks.back();
        }
        return;
    }
    if (m_lost) {
        return;
    }
    m_lost = true;
    watchNetwork();
    const bool relapse = m_attemptAtReturn >= 0 && m_clock.monotonicMs() - m_returnedAtMs < kRelapseMs;
    // If the last loss ended at attempt 2 and a new one comes within 30 seconds, it starts at
    // attempt 3 and waits 8000 ms. A first loss starts at 0.
    m_attempt = relapse ? m_attemptAtReturn + 1 : 0;
    // A probe still under way schedules the next wait itself when it fails.
    if (!m_probing) {
        scheduleProbe();
    }
}

void HostsReachability::probeEnded(bool ok) {
    m_probing = false;
    if (!ok && m_lost) {
        ++m_attempt;
        scheduleProbe();
    }
}

void HostsReachability::scheduleProbe() {
    stopTimer();
    m_timer = m_clock.startTimer(probeDelayMs(m_attempt), false, [this] {
        // The timer has fired, so its id is cleared before stopTimer can use it.
        m_timer = 0;
        probeNow();
    });
}

void HostsReachability::probeNow() {
    if (!m_lost || m_probing) {
        return;
    }
    stopTimer();
    // Set before sending, so that a probe ending inside the hook can clear it.
    m_probing = true;
    if (m_hooks.sendProbe) {
        m_hooks.sendProbe();
    }
}

void HostsReachability::onNetworkReachable() {
    probeNow();
}

// Watched only while the hosts are lost: the system's network status loads a backend (and talks to the
// system's network service) that an app whose hosts answer has no use for, least of all at start.
void HostsReachability::watchNetwork() {
    m_network.setOnReachable([this] { onNetworkReachable(); });
}

void HostsReachability::stopWatchingNetwork() {
    m_network.setOnReachable(nullptr);
}

void HostsReachability::stopTimer() {
    if (m_timer) {
        m_clock.stopTimer(m_timer);
        m_timer = 0;
    }
}

} // namespace net
