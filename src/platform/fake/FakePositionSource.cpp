/*
 * Keeps position callbacks in a shared map under increasing ids. subscribe() returns an object
 * that owns the entry, and deliver() calls the callbacks still present.
 */
#include "platform/fake/FakePositionSource.h"

#include <vector>

namespace fake {
namespace {

class Subscription : public platform::PositionSubscription {
public:
    Subscription(std::weak_ptr<std::map<int, std::function<void(const platform::GeoPosition&)>>> subscribers,
                 int id)
        : m_subscribers(std::move(subscribers)), m_id(id) {}
    // Dropping the subscription is how a caller unsubscribes. The map is held weakly, so a
    // subscription may outlive its source.
    ~Subscription() override {
        if (auto subscribers = m_subscribers.lock()) {
            subscribers->erase(m_id);
        }
    }

private:
    std::weak_ptr<std::map<int, std::function<void(const platform::GeoPosition&)>>> m_subscribers;
    int m_id;
};

} // namespace

std::unique_ptr<platform::PositionSubscription>
FakePositionSource::subscribe(int intervalMs, std::function<void(const platform::GeoPosition&)> onUpdate) {
    if (!m_offers) {
        return nullptr;
    }
    m_lastIntervalMs = intervalMs;
    const int id = m_nextId++;
    (*m_subscribers)[id] = std::move(onUpdate);
    return std::make_unique<Subscription>(m_subscribers, id);
}

void FakePositionSource::deliver(double latitude, double longitude) {
    // Callbacks may add or drop subscriptions, so the ids are listed first and each is looked up
    // again. One added during delivery misses this update.
    std::vector<int> ids;
    for (const auto& entry : *m_subscribers) {
        ids.push_back(entry.first);
    }
    for (int id : ids) {
        auto it = m_subscribers->find(id);
        if (it != m_subscribers->end()) {
            // A copy, so a callback that ends its own subscription is not destroyed while running.
            auto onUpdate = it->second;
            onUpdate(platform::GeoPosition{latitude, longitude});
        }
    }
}

} // namespace fake
