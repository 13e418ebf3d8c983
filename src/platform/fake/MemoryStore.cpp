#include "platform/fake/MemoryStore.h"

namespace fake {

std::optional<std::string> MemoryStore::read(const std::string& key) {
    auto it = m_values.find(key);
    if (it == m_values.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool MemoryStore::write(const std::string& key, const std::string& value) {
    if (m_failWrites) {
        return false;
    }
    m_values[key] = value;
    return true;
}

bool MemoryStore::remove(const std::string& key) {
    if (m_failWrites) {
        return false;
    }
    m_values.erase(key);
    return true;
}

} // namespace fake
