/*
 * Keeps the shared texts in a map, where a missing key and an empty text read the same.
 */
#include "identity/SharedValues.h"

namespace identity {

const std::string& SharedValues::get(SharedKey key) const {
    // Static, so the returned reference outlives the call.
    static const std::string empty;
    auto it = m_values.find(key.name());
    return it == m_values.end() ? empty : it->second;
}

void SharedValues::set(SharedKey key, std::string value) {
    auto it = m_values.find(key.name());
    if (it == m_values.end()) {
        m_values.emplace(std::string(key.name()), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

} // namespace identity
