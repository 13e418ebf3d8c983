#include "identity/LocalStore.h"

namespace identity {

MemberCredential LocalStore::credential() {
    if (auto value = m_protected.read(kCredentialKey)) {
        dropPlainCopy();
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

void LocalStore::dropPlainCopy() {
    // The protected value is the one in force; a plain copy beside it (a move cut short, or an earlier
    // installation that wrote the plain store again) would only keep the password in clear text.
    if (!m_plain.read(kCredentialKey)) {
        return;
    }
    if (m_plain.remove(kCredentialKey)) {
        m_log.write("identity", "removed the plain copy of the stored credential");
    } else {
        m_log.write("identity", "could not remove the plain copy of the stored credential");
    }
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
