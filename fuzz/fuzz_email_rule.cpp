// The e-mail rule: any text must get an answer quickly (the rule's divisions must not explode), and an
// accepted text holds only the characters the rule allows.
#include "account/EmailRule.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (!account::EmailRule::accepts(text)) {
        return 0;
    }
    size_t ats = 0;
    for (char c : text) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '.' || c == '-' || c == '@';
        if (!allowed) {
            std::abort();
        }
        ats += c == '@' ? 1 : 0;
    }
    if (ats != 1) {
        std::abort();
    }
    return 0;
}
