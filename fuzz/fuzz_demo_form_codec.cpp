// The demo hosts' form codec: any request body decodes without fault, and any decoded fields encode and
// decode back to themselves.
#include "demohosts/FormCodec.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const demohosts::FormFields fields = demohosts::decodeForm(body);
    (void)demohosts::looksLikeForm(body);

    demohosts::FormPairs pairs(fields.begin(), fields.end());
    const std::string encoded = demohosts::encodeForm(pairs);
    if (demohosts::decodeForm(encoded) != fields) {
        std::abort();
    }
    if (!fields.empty() && !demohosts::looksLikeForm(encoded)) {
        std::abort();
    }
    return 0;
}
