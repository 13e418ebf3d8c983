#include "identity/SharedValues.h"

namespace identity {

const std::string& SharedValues::get(std::string_view name) const {
    static const std::string empty;
    auto it = m_values.find(name);
    return it == m_values.end() ? empty : it->second;
}

void SharedValues::set(std::string_view name, std::string value) {
    auto it = m_values.find(name);
    if (it == m_values.end()) {
        m_values.emplace(std::string(name), std::move(value));
    } else {
        it->second = std::move(value);
    }
}

} // namespace identity
