/*
 * Splits a reply body at "&" into pairs and each pair at its first "=", then decodes both halves
 * into a sorted map. Splitting comes before decoding, so an encoded "%26" or "%3D" inside a value
 * cannot break the pair apart.
 */
#include "net/ReplyVariables.h"

#include "net/FormEncoding.h"

namespace net {
namespace {

std::string_view trimmed(std::string_view text) {
    const char* space = " \t\r\n";
    size_t first = text.find_first_not_of(space);
    // Text of white space alone has no first character to keep; it becomes empty, and decode()
    // then rejects it.
    if (first == std::string_view::npos) {
        return {};
    }
    size_t last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

} // namespace

std::optional<ReplyVariables> ReplyVariables::decode(std::string_view body) {
    body = trimmed(body);
    if (body.find('=') == std::string_view::npos) {
        return std::nullopt;
    }
    ReplyVariables reply;
    size_t start = 0;
    for (;;) {
        size_t end = body.find('&', start);
        std::string_view pair =
            body.substr(start, end == std::string_view::npos ? body.size() - start : end - start);
        // Empty pairs, as in "a=1&&b=2" or after a final "&", add no key.
        if (!pair.empty()) {
            size_t eq = pair.find('=');
            std::string key = percentDecode(pair.substr(0, eq), true);
            // A pair without "=" is a key with empty text, and later "=" signs belong to the
            // value: "a=b=c" stores "b=c" under a.
            std::string value =
                eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
            reply.m_values[std::move(key)] = std::move(value);
        }
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    return reply;
}

const std::string& ReplyVariables::get(std::string_view key) const {
    // The result is a reference, so a missing key needs an object that outlives the call.
    static const std::string empty;
    auto it = m_values.find(key);
    return it == m_values.end() ? empty : it->second;
}

} // namespace net
