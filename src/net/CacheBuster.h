#pragma once

#include "net/HostBaseUrls.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace net {

// "*" and the time in whole milliseconds since the epoch: appended to the id of feed requests so that no
// cache between app and host answers with an old feed.
class CacheBuster {
public:
    static std::string suffix(std::int64_t nowMs);

    // host + path + "?id=" + the parts, each percent-encoded, joined by "*", then the suffix.
    static std::string feedUrl(const HostBaseUrls& hosts, Host host, std::string_view path,
                               std::initializer_list<std::string_view> idParts, std::int64_t nowMs);
};

} // namespace net
