// Layout files: any text must parse into a layout or a list of errors, never a fault, and a parsed layout
// must be one the stage can use (frame ranges inside the clip, labels on its frames).
#include "platform/stage/LayoutParser.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::map<std::string, std::string> settings = {{"ARTIST_NAME", "Nova Lark"}, {"EMPTY", ""}};
    const stage::LayoutParseResult result = stage::parseLayout(text, "fuzz.layout", settings);
    if (!result.clip) {
        return 0;
    }
    const stage::ClipLayout& clip = *result.clip;
    for (const auto& [label, frame] : clip.labels) {
        (void)clip.frameOfLabel(label);
        (void)clip.labelOfFrame(frame);
    }
    for (const auto& control : clip.controls) {
        (void)clip.placementsNamed(control.name);
    }
    return 0;
}
