// The demo hosts' text cleaning: whatever bytes come in, what is stored is well-formed UTF-8 (checked here by
// a decoder of its own), holds no NUL, keeps valid input as it is, and a cut never splits a character.
#include "demohosts/TextField.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Decodes code point by code point from the definition: no overlong forms, no surrogates, nothing past
// U+10FFFF.
bool wellFormed(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t length = lead < 0x80         ? 1
                             : lead >> 5 == 0x6  ? 2
                             : lead >> 4 == 0xE  ? 3
                             : lead >> 3 == 0x1E ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        std::uint32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            point = (point << 6) | (next & 0x3F);
        }
        const std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::string clean = demohosts::validText(input);
    if (!wellFormed(clean) || clean.find('\0') != std::string::npos) {
        std::abort();
    }
    if (demohosts::validText(clean) != clean) {
        std::abort();
    }
    bool hasControl = false;
    for (char c : input) {
        const auto byte = static_cast<unsigned char>(c);
        hasControl = hasControl || (byte < 0x20 && c != '\t' && c != '\n' && c != '\r');
    }
    if (wellFormed(input) && !hasControl && clean != input) {
        std::abort(); // valid text must pass unchanged
    }
    const std::size_t limit = size == 0 ? 0 : data[0] % 64;
    const std::string cut = demohosts::cutText(input, limit);
    if (cut.size() > limit || !wellFormed(cut) || clean.compare(0, cut.size(), cut) != 0 ||
        (clean.size() > cut.size() && cut.size() + 4 <= limit)) {
        std::abort();
    }
    return 0;
}
