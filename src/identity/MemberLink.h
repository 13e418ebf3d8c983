#pragma once

#include "net/HostBaseUrls.h"

#include <string>
#include <string_view>

namespace identity {

// Member web pages opened with the credential as it is stored when the link is built.
//
// The credential goes inside the page address because that is what the member network reads; the address is
// therefore never written to the debug log.
class MemberLink {
public:
    // NetworkHost + "/out_login.php?mem=" + credential "*" first "*" second "*" kind, each value
    // percent-encoded.
    static std::string page(const net::HostBaseUrls& hosts, std::string_view credential,
                            std::string_view kind, std::string_view firstValue, std::string_view secondValue);
    // NetworkHost + "/out_login_merch.php?mem=" + credential + "*merch".
    static std::string merchForm(const net::HostBaseUrls& hosts, std::string_view credential);
};

} // namespace identity
