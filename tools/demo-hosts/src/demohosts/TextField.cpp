/*
 * Turns arbitrary bytes into well-formed UTF-8. validText walks the input one character at a time,
 * taking each length from characterLength: good characters are copied, broken sequences become a
 * replacement character and control characters other than tab and line ends are dropped. cutText
 * and validFields both go through it.
 */
#include "demohosts/TextField.h"

namespace demohosts {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at the front of text, or 0 when it is not one.
std::size_t characterLength(std::string_view text) {
    // Reads the first byte unchecked, so text must not be empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    if (lead < 0x80)
        return 1;
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong
        if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong
        if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return 0;
    }
    if (text.size() < length)
        return 0;
    // Only the second byte can have a narrowed range: E0 80 80 fails here because 80 is below A0,
    // and validText then turns all three bytes into one replacement.
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[i])))
            return 0;
    return length;
}

bool isDroppedControl(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

} // namespace

std::string validText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = characterLength(text);
        if (length == 0) {
            out += kReplacement;
            text.remove_prefix(1);
            // The rest of a broken sequence goes with it, as one replacement.
            while (!text.empty() && isContinuation(static_cast<unsigned char>(text[0])))
                text.remove_prefix(1);
            continue;
        }
        if (!(length == 1 && isDroppedControl(text[0])))
            out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}

std::string cutText(std::string_view text, std::size_t maxBytes) {
    const std::string valid = validText(text);
    // Measured after cleaning, because a single stray byte grows to the three of the replacement.
    if (valid.size() <= maxBytes)
        return valid;
    // Steps back to the start of a character: with bytes 61 C3 A9 and a limit of 2, valid[2] is
    // A9, so end drops to 1 and only 61 is kept.
    std::size_t end = maxBytes;
    while (end > 0 && isContinuation(static_cast<unsigned char>(valid[end])))
        --end;
    return valid.substr(0, end);
}

// Names that become equal after cleaning share one entry, and the one visited last sets its value.
FormFields validFields(const FormFields& fields) {
    FormFields out;
    for (const auto& [name, value] : fields)
        out[validText(name)] = validText(value);
    return out;
}

} // namespace demohosts
