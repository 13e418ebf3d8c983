/*
 * Keeps values in a map and plays out a store that opens late.
 */
#include "platform/fake/MemoryStore.h"

#include <utility>

namespace fake {

std::optional<std::string> MemoryStore::read(const std::string& key) {
    m_open = true;
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool MemoryStore::write(const std::string& key, const std::string& value) {
    m_open = true;
    if (m_failWrites) {
        return false;
    }
    m_values[key] = value;
    return true;
}

bool MemoryStore::remove(const std::string& key) {
    m_open = true;
    if (m_failWrites) {
        return false;
    }
    m_values.erase(key);
    return true;
}

void MemoryStore::whenOpen(std::function<void()> then) {
    // An open store can still have waiters, since a read opens it without running them; a new
    // callback then queues behind them to keep the order.
    if (m_open && m_waiting.empty()) {
        then();
        return;
    }
    m_waiting.push_back(std::move(then));
}

void MemoryStore::finishOpening() {
    m_open = true;
    // Empties the list first, so a callback may call whenOpen() again without changing the vector
    // being walked.
    for (auto& then : std::exchange(m_waiting, {})) {
        then();
    }
}

} // namespace fake
