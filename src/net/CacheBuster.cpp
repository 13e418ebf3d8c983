/*
 * Builds feed addresses whose id ends in the request time, so that requests made at different
 * milliseconds differ.
 */
#include "net/CacheBuster.h"

#include "net/FormEncoding.h"

namespace net {

std::string CacheBuster::suffix(std::int64_t nowMs) {
    std::string text(1, '*');
    text.append(std::to_string(nowMs));
    return text;
}

std::string CacheBuster::feedUrl(const HostBaseUrls& hosts, Host host, std::string_view path,
                                 std::initializer_list<std::string_view> idParts, std::int64_t nowMs) {
    std::string url = hosts.url(host, path) + "?id=";
    bool first = true;
    for (std::string_view part : idParts) {
        if (!first) {
            url += '*';
        }
        // Encoding turns a "*" inside a part into %2A, which keeps it apart from the separators:
        // "7" and "A*B" at time 1000 give "?id=7*A%2AB*1000".
        url += percentEncode(part);
        first = false;
    }
    url += suffix(nowMs);
    return url;
}

} // namespace net
