#pragma once

#include "platform/DebugLog.h"
#include "platform/KeyValueStore.h"
#include "qt/StoreKey.h"

#include <map>
#include <string>

namespace qtplatform {

// The protected store: every key and value in one file, sealed with authenticated encryption (XSalsa20 and
// Poly1305, a fresh random nonce on every write) under a key kept outside the file.
//
// The file is read once when the store opens. A file that is missing reads as empty; one that fails to
// decrypt or parse (tampered, cut short, sealed under another key) reads as empty too, with one line in the
// debug log, and the next write replaces it. Values never reach the log.
class ProtectedStore : public platform::KeyValueStore {
public:
    ProtectedStore(std::string filePath, StoreKey key, platform::DebugLog& log);

    std::optional<std::string> read(const std::string& key) override;
    bool write(const std::string& key, const std::string& value) override;
    bool remove(const std::string& key) override;

    const std::string& filePath() const { return m_filePath; }

    // The sealed form of a set of entries, and back; exposed for the store's tests.
    static std::string seal(const std::map<std::string, std::string>& entries, const StoreKey& key);
    static bool open(const std::string& sealed, const StoreKey& key,
                     std::map<std::string, std::string>& entries);

private:
    bool save(const std::map<std::string, std::string>& entries);

    std::string m_filePath;
    StoreKey m_key;
    platform::DebugLog& m_log;
    std::map<std::string, std::string> m_entries;
};

} // namespace qtplatform
