#pragma once

#include <string_view>

namespace platform {

// The picture formats a host serves, told from their first bytes. A decoder told the format up front reads
// with that one format's code; left to guess, a decoder may load the code of every format it knows to ask
// each of them in turn.
class PictureFormat {
public:
    // "png", "jpeg", "gif", "webp" or "bmp" (as image libraries name them); empty when the bytes start as
    // none of these.
    static std::string_view of(std::string_view bytes);
};

} // namespace platform
