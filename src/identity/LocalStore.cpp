#include "identity/LocalStore.h"

namespace identity {

MemberCredential LocalStore::credential() {
    if (auto value = m_protected.read(kCredentialKey)) {
        return MemberCredential(std::move(value));
    }
    auto legacy = m_plain.read(kCredentialKey);
    if (!legacy) {
        return MemberCredential();
    }
    if (m_protected.write(kCredentialKey, *legacy)) {
        m_plain.remove(kCredentialKey);
        m_log.write("identity", "moved the stored credential into the protected storage");
    } else {
        m_log.write("identity", "could not move the stored credential into the protected storage");
    }
    return MemberCredential(std::move(legacy));
}

bool LocalStore::storeCredential(const std::string& value) {
    if (!m_protected.write(kCredentialKey, value)) {
        m_log.write("identity", "could not keep the credential in the protected storage");
        return false;
    }
    // A stale copy in the plain store would otherwise outlive this value in clear text.
    m_plain.remove(kCredentialKey);
    return true;
}

} // namespace identity
