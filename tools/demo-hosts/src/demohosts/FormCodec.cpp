/*
 * Encodes and decodes form bodies of name=value pairs joined by '&'. Encoding writes a space as
 * %20 and a plus as %2B, so decodeForm(), which reads '+' as a space, restores both.
 */
#include "demohosts/FormCodec.h"

namespace demohosts {
namespace {

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string percentEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Without the cast, a byte above 0x7F could be negative and index outside kHex. The byte
        // 0xC3 becomes "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (isUnreserved(c)) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string percentDecode(std::string_view text, bool plusIsSpace) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // An incomplete or non-hex escape is not an error: the '%' falls through and is copied, so
        // "%4" and "%zz" stay as they are.
        if (c == '%' && i + 2 < text.size()) {
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>((hi << 4) | lo));
                i += 2;
                continue;
            }
        }
        out.push_back(plusIsSpace && c == '+' ? ' ' : c);
    }
    return out;
}

std::string encodeForm(const FormPairs& pairs) {
    std::string out;
    for (const auto& [name, value] : pairs) {
        if (!out.empty())
            out.push_back('&');
        out += percentEncode(name);
        out.push_back('=');
        out += percentEncode(value);
    }
    return out;
}

FormFields decodeForm(std::string_view body) {
    FormFields fields;
    std::size_t start = 0;
    // After the last pair, start becomes size + 1 and ends the loop. Empty pairs are skipped, so
    // "a=1&&b" gives a = "1" and b = "".
    while (start <= body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string_view::npos)
            end = body.size();
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            // Splitting comes before decoding, so an encoded %26 or %3D stays inside its value.
            // Only the first '=' separates, and a repeated name keeps its last value.
            const std::size_t eq = pair.find('=');
            if (eq == std::string_view::npos)
                fields[percentDecode(pair, true)] = std::string();
            else
                fields[percentDecode(pair.substr(0, eq), true)] = percentDecode(pair.substr(eq + 1), true);
        }
        start = end + 1;
    }
    return fields;
}

bool looksLikeForm(std::string_view body) {
    return body.find('=') != std::string_view::npos;
}

} // namespace demohosts
