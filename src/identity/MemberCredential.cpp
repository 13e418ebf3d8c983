/*
 * Joins the login parts into the stored text and classifies such a text without taking it apart.
 */
#include "identity/MemberCredential.h"

namespace identity {

std::string MemberCredential::compose(std::string_view email, std::string_view password,
                                      std::string_view artistId) {
    std::string out;
    // The 2 is for the two separators.
    out.reserve(email.size() + password.size() + artistId.size() + 2);
    out.append(email).append("*").append(password).append("*").append(artistId);
    return out;
}

MemberCredential::State MemberCredential::state() const {
    if (!m_stored || m_stored->empty()) {
        return State::None;
    }
    if (*m_stored == kLoggedOut) {
        return State::LoggedOut;
    }
    // Anything else counts, so even "00" is Member.
    return State::Member;
}

} // namespace identity
