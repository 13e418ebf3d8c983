#pragma once

#include "identity/MemberCredential.h"
#include "platform/DebugLog.h"
#include "platform/KeyValueStore.h"

#include <functional>
#include <optional>
#include <string>

namespace identity {

// The store "test" with its one key "googleID", which holds the member credential.
//
// The value lives in the protected (encrypted) storage. A value found only in the plain store, left by an
// earlier installation, is read all the same and moved: written to the protected storage, then removed from
// the plain one, so that a crash between the two leaves it readable in both and the next read finishes the
// move. A plain copy found beside a protected value is removed on reading. Nothing is ever written to the
// plain store: the credential holds the password.
class LocalStore {
public:
    static constexpr const char* kName = "test";
    static constexpr const char* kCredentialKey = "googleID";

    LocalStore(platform::KeyValueStore& protectedStore, platform::KeyValueStore& plainStore,
               platform::DebugLog& log)
        : m_protected(protectedStore), m_plain(plainStore), m_log(log) {}

    MemberCredential credential();
    // Runs `then` once the credential can be read without waiting for the protected storage to open.
    void whenOpen(std::function<void()> then) { m_protected.whenOpen(std::move(then)); }
    // False when the protected storage could not keep the value; the old value then stays.
    bool storeCredential(const std::string& value);

private:
    void dropPlainCopy();

    platform::KeyValueStore& m_protected;
    platform::KeyValueStore& m_plain;
    platform::DebugLog& m_log;
};

} // namespace identity
