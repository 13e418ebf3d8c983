#pragma once

#include <functional>

namespace net {

// What the requests to the hosts are doing, for the app-wide indicators: how many replies a screen is waiting
// for, and whether the hosts can be reached at all. The transport fails when no HTTP answer comes (refused,
// reset, the platform's time-out) or the answer has an error status; any 2xx answer is a success, whatever
// its body. Requests nobody reads the reply of count for reachability, not for waiting.
class RequestActivity {
public:
    void started(bool awaited);
    void ended(bool awaited, bool transportOk);

    int awaitedReplies() const { return m_awaited; }
    // True from a failed transport until the next success.
    bool unreachable() const { return m_unreachable; }

    // Runs after every change of either figure.
    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

private:
    void changed();

    int m_awaited = 0;
    bool m_unreachable = false;
    std::function<void()> m_onChange;
};

} // namespace net
