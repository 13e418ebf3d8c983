#pragma once

#include <functional>

namespace platform {

// What the system knows of its own network: whether it can reach anything at all. It says nothing of the
// hosts themselves; the app still asks them.
//
// Contract:
// - Every call is made on the event thread, and onReachable runs there, never inside a call the logic makes.
// - onReachable runs each time the system goes from not reachable (no link, no route, only local) to
//   reachable. A system that cannot tell never calls it.
// - Setting another callback (or an empty one) replaces the earlier one.
class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    virtual void setOnReachable(std::function<void()> onReachable) = 0;
};

// The status of a system that cannot tell: it never reports anything.
NetworkStatus& networkStatusUnavailable();

} // namespace platform
