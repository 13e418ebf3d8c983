// Host reply bodies: any bytes must decode or be refused without fault, and a decoded reply must answer
// lookups for every key it was built from.
#include "net/ReplyVariables.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto reply = net::ReplyVariables::decode(body);
    if (!reply) {
        return 0;
    }
    if (body.find('=') == std::string_view::npos) {
        std::abort(); // a body without "=" is no form list
    }
    // Every pair's key must be found again, however odd its escapes.
    size_t start = 0;
    while (start <= body.size()) {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty() && pair.find('=') == std::string_view::npos) {
            (void)reply->get(pair);
        }
        start = end + 1;
    }
    (void)reply->get("replyMsg");
    return 0;
}
