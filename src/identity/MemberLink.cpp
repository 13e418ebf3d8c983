/*
 * Builds the member page addresses from the host's URL and the values, each percent-encoded before
 * the "*" separators go in.
 */
#include "identity/MemberLink.h"

#include "net/FormEncoding.h"

namespace identity {

std::string MemberLink::page(const net::HostBaseUrls& hosts, std::string_view credential,
                             std::string_view kind, std::string_view firstValue,
                             std::string_view secondValue) {
    // `kind` goes last in the address although it comes before the two values in the parameter
    // list.
    return hosts.url(net::Host::Network, "/out_login.php?mem=") + net::percentEncode(credential) + "*" +
           net::percentEncode(firstValue) + "*" + net::percentEncode(secondValue) + "*" +
           net::percentEncode(kind);
}

std::string MemberLink::merchForm(const net::HostBaseUrls& hosts, std::string_view credential) {
    return hosts.url(net::Host::Network, "/out_login_merch.php?mem=") + net::percentEncode(credential) +
           "*merch";
}

} // namespace identity
