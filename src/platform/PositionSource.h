#pragma once

#include <functional>
#include <memory>

namespace platform {

struct GeoPosition {
    double latitude = 0;
    double longitude = 0;
};

// Ends its subscription when destroyed.
class PositionSubscription {
public:
    virtual ~PositionSubscription() = default;
};

// The device's own position updates.
//
// Contract:
// - offersUpdates() tells whether the device has a position source at all (and the user has not refused it).
// - subscribe() returns nullptr when no updates are offered; otherwise updates run onUpdate on the event
// thread,
//   about every intervalMs, until the subscription is destroyed. Nothing is delivered inside subscribe().
class PositionSource {
public:
    virtual ~PositionSource() = default;
    virtual bool offersUpdates() const = 0;
    virtual std::unique_ptr<PositionSubscription>
    subscribe(int intervalMs, std::function<void(const GeoPosition&)> onUpdate) = 0;
};

} // namespace platform
