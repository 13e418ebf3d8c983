#pragma once

#include "platform/KeyValueStore.h"

#include <functional>
#include <map>
#include <vector>

namespace fake {

// A store in memory. failWrites() makes writes fail as a full disk or a missing key would: the old value
// stays, whole. openLater() makes it a store whose key is still coming: whenOpen() waits until
// finishOpening() (a read or write before then opens it, as the real one does).
class MemoryStore : public platform::KeyValueStore {
public:
    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    void whenOpen(std::function<void()> then) override;

    void failWrites(bool fail) { m_failWrites = fail; }
    void openLater() { m_open = false; }
    void finishOpening();
    bool isOpen() const { return m_open; }

private:
    std::map<std::string, std::string> m_values;
    std::vector<std::function<void()>> m_waiting;
    bool m_failWrites = false;
    bool m_open = true;
};

} // namespace fake
