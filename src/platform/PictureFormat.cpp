#include "platform/PictureFormat.h"

#include <array>

namespace platform {

namespace {

// The bytes a format starts with, and for some more bytes further in (`further` at `offset`).
struct Signature {
    std::string_view format;
    std::string_view start;
    std::size_t offset = 0;
    std::string_view further = {};
};

using namespace std::string_view_literals;

constexpr std::array kSignatures{
    Signature{"png", "\x89PNG\r\n\x1a\n"sv},
    Signature{"jpeg", "\xff\xd8\xff"sv},
    Signature{"gif", "GIF87a"sv},
    Signature{"gif", "GIF89a"sv},
    // A RIFF file: four bytes of size, then its kind.
    Signature{"webp", "RIFF"sv, 8, "WEBP"sv},
    Signature{"bmp", "BM"sv},
};

bool matches(std::string_view bytes, const Signature& signature) {
    return bytes.starts_with(signature.start) &&
           (signature.further.empty() ||
            (bytes.size() >= signature.offset + signature.further.size() &&
             bytes.substr(signature.offset, signature.further.size()) == signature.further));
}

} // namespace

std::string_view PictureFormat::of(std::string_view bytes) {
    for (const Signature& signature : kSignatures) {
        if (matches(bytes, signature)) {
            return signature.format;
        }
    }
    return {};
}

} // namespace platform
