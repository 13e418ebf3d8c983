// Feeds: any bytes must give a tree or nothing, never a fault, however deep or odd; the tree must be
// walkable (the lookups the feed readers make).
#include "platform/xml/XmlReader.h"

#include <cstdint>
#include <string_view>

namespace {

int depthOf(const platform::XmlElement& element) {
    int deepest = 0;
    for (const auto& child : element.children()) {
        deepest = std::max(deepest, depthOf(child));
    }
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto root = platform::XmlReader::parse(text);
    if (!root) {
        return 0;
    }
    if (depthOf(*root) > platform::XmlReader::kMaxDepth + 1) {
        __builtin_trap();
    }
    for (const platform::XmlElement* song : root->descendants("Song")) {
        (void)song->attribute("id");
        (void)song->child("title");
        (void)song->text();
    }
    return 0;
}
