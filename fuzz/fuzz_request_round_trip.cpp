// The request encoder against a decoder written here from the wire rules alone: whatever names and values
// go in (any bytes, "&", "=", "+", "%", NUL), the body must split back into exactly the same pairs, and only
// unreserved characters and %XX escapes may appear on the wire.
#include "net/FormEncoding.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1; // the encoder writes upper-case escapes only
}

bool unreserved(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

// Strict: anything the encoder should never write fails the decode.
bool strictDecode(std::string_view text, std::string& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '%') {
            if (i + 2 >= text.size()) {
                return false;
            }
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high < 0 || low < 0) {
                return false;
            }
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        } else if (unreserved(c)) {
            out.push_back(c);
        } else {
            return false;
        }
    }
    return true;
}

// The input splits into fields at 0xFF bytes; the fields alternate name, value.
net::FormFields fieldsFrom(std::string_view input) {
    net::FormFields fields;
    std::string current;
    std::string name;
    bool haveName = false;
    auto flush = [&] {
        if (haveName) {
            fields.emplace_back(std::move(name), std::move(current));
            name.clear();
        } else {
            name = std::move(current);
        }
        haveName = !haveName;
        current.clear();
    };
    for (char c : input) {
        if (static_cast<unsigned char>(c) == 0xFF) {
            flush();
        } else {
            current.push_back(c);
        }
    }
    flush();
    if (haveName) {
        fields.emplace_back(std::move(name), std::string());
    }
    return fields;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const net::FormFields fields = fieldsFrom(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::string body = net::encodeForm(fields);

    net::FormFields decoded;
    size_t start = 0;
    while (start <= body.size() && !fields.empty()) {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string_view pair = std::string_view(body).substr(start, end - start);
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos) {
            std::abort(); // every pair carries its "="
        }
        std::string name;
        std::string value;
        if (!strictDecode(pair.substr(0, equals), name) || !strictDecode(pair.substr(equals + 1), value)) {
            std::abort(); // a byte went out unescaped
        }
        decoded.emplace_back(std::move(name), std::move(value));
        start = end + 1;
    }
    if (decoded != fields) {
        std::abort();
    }
    // The encoder's own decoder must agree on every value, with "+" read either way.
    for (const auto& [name, value] : fields) {
        const std::string once = net::percentEncode(value);
        if (net::percentDecode(once, true) != value || net::percentDecode(once, false) != value) {
            std::abort();
        }
    }
    return 0;
}
