#pragma once

#include "platform/DebugLog.h"
#include "platform/KeyValueStore.h"
#include "qt/StoreKey.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace qtplatform {

// The protected store: every key and value in one file, sealed with authenticated encryption (XSalsa20 and
// Poly1305, a fresh random nonce on every write) under a key kept outside the file.
//
// The file is read once when the store opens. A file that is missing reads as empty; one that fails to
// decrypt or parse (tampered, cut short, sealed under another key) reads as empty too, with one line in the
// debug log, and the next write replaces it. Values never reach the log.
//
// Given a key source instead of a key, the store opens late: at open(), or at the first read or write if that
// comes sooner (which then waits for the key). whenOpen() callbacks run at open().
class ProtectedStore : public platform::KeyValueStore {
public:
    using KeySource = std::function<StoreKey()>;

    ProtectedStore(std::string filePath, StoreKey key, platform::DebugLog& log);
    ProtectedStore(std::string filePath, KeySource keySource, platform::DebugLog& log);

    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;
    void whenOpen(std::function<void()> then) override;

    // Obtains the key and reads the file, when not done yet, then runs whatever waited for it.
    void open();
    bool isOpen() const { return m_key.has_value(); }

    const std::string& filePath() const { return m_filePath; }

    // The sealed form of a set of entries, and back; exposed for the store's tests.
    static std::string seal(const std::map<std::string, std::string>& entries, const StoreKey& key);
    static bool open(const std::string& sealed, const StoreKey& key,
                     std::map<std::string, std::string>& entries);

private:
    bool save(const std::map<std::string, std::string>& entries);
    void ensureOpen();
    void load();

    std::string m_filePath;
    KeySource m_keySource;
    std::optional<StoreKey> m_key;
    std::vector<std::function<void()>> m_waiting;
    platform::DebugLog& m_log;
    std::map<std::string, std::string> m_entries;
};

} // namespace qtplatform
