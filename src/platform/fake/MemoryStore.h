#pragma once

#include "platform/KeyValueStore.h"

#include <map>

namespace fake {

// A store in memory. failWrites() makes writes fail as a full disk or a missing key would: the old value
// stays, whole.
class MemoryStore : public platform::KeyValueStore {
public:
    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;

    void failWrites(bool fail) { m_failWrites = fail; }

private:
    std::map<std::string, std::string> m_values;
    bool m_failWrites = false;
};

} // namespace fake
