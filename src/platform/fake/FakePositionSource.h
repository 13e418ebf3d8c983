#pragma once

#include "platform/PositionSource.h"

#include <functional>
#include <map>
#include <memory>

namespace fake {

// Scripted position updates: the test decides whether the device offers them and delivers each one.
class FakePositionSource : public platform::PositionSource {
public:
    bool offersUpdates() const override { return m_offers; }
    std::unique_ptr<platform::PositionSubscription>
    subscribe(int intervalMs, std::function<void(const platform::GeoPosition&)> onUpdate) override;

    void setOffersUpdates(bool offers) { m_offers = offers; }
    // Sends an update to every live subscription.
    void deliver(double latitude, double longitude);
    std::size_t activeSubscriptions() const { return m_subscribers->size(); }
    int lastIntervalMs() const { return m_lastIntervalMs; }

private:
    using Subscribers = std::map<int, std::function<void(const platform::GeoPosition&)>>;
    bool m_offers = true;
    int m_nextId = 1;
    int m_lastIntervalMs = 0;
    std::shared_ptr<Subscribers> m_subscribers = std::make_shared<Subscribers>();
};

} // namespace fake
