// Rich texts from the hosts: any bytes must turn into plain text without fault; the plain text has no run
// of two spaces and collapsing it again changes nothing.
#include "platform/stage/HtmlText.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    const std::string collapsed = stage::collapseWhiteSpace(html);
    if (collapsed.find("  ") != std::string::npos) {
        std::abort();
    }
    if (stage::collapseWhiteSpace(collapsed) != collapsed) {
        std::abort();
    }
    (void)stage::htmlToPlainText(html);
    return 0;
}
