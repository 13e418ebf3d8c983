/*
 * Keeps the awaited count and the latest transport result, calling the listener after each update.
 */
#include "net/RequestActivity.h"

namespace net {

void RequestActivity::started(bool awaited) {
    if (awaited) {
        ++m_awaited;
        changed();
    }
}

void RequestActivity::ended(bool awaited, bool transportOk) {
    if (awaited && m_awaited > 0) {
        --m_awaited;
    }
    m_unreachable = !transportOk;
    changed();
}

void RequestActivity::changed() {
    if (m_onChange) {
        // Running a copy lets the listener replace itself through setOnChange().
        auto onChange = m_onChange;
        onChange();
    }
}

} // namespace net
