#pragma once

#include "identity/SharedKeys.h"

#include <map>
#include <string>
#include <string_view>

namespace identity {

// Named texts through which the screens of one app body hand values to each other. The outermost clip of
// each body holds one set; a value never written reads as empty. Nothing persists them.
class SharedValues {
public:
    const std::string& get(SharedKey key) const;
    void set(SharedKey key, std::string value);

private:
    std::map<std::string, std::string, std::less<>> m_values;
};

} // namespace identity
