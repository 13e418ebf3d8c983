#pragma once

#include <vector>

namespace app {

struct EmbeddedLayout {
    const char* fileName;
    const char* text;
};

// Every file of layouts/, compiled into the app.
const std::vector<EmbeddedLayout>& embeddedLayouts();

} // namespace app
