/*
 * Reports a return of the network through a copy of the handler, which may therefore replace
 * itself while it runs.
 */
#include "platform/fake/FakeNetworkStatus.h"

namespace fake {

void FakeNetworkStatus::becomeReachable() {
    if (m_reachable) {
        return;
    }
    m_reachable = true;
    if (auto onReachable = m_onReachable) {
        onReachable();
    }
}

} // namespace fake
