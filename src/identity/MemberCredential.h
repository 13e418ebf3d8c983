#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace identity {

// The stored member state: absent or empty (nobody has logged in here), "0" (logged out), or the login
// e-mail, "*", the password, "*", the artist id. It travels in exactly this form.
class MemberCredential {
public:
    enum class State { None, LoggedOut, Member };

    static constexpr const char* kLoggedOut = "0";

    MemberCredential() = default;
    explicit MemberCredential(std::optional<std::string> stored) : m_stored(std::move(stored)) {}

    static std::string compose(std::string_view email, std::string_view password, std::string_view artistId);

    State state() const;
    bool isMember() const { return state() == State::Member; }
    // The stored text; the empty text when absent.
    std::string text() const { return m_stored.value_or(std::string()); }

private:
    std::optional<std::string> m_stored;
};

} // namespace identity
