#pragma once

#include <vector>

namespace app {

struct EmbeddedLayout {
    const char* fileName;
    const char* text;
};

// Every file of layouts/, compiled into the app.
const std::vector<EmbeddedLayout>& embeddedLayouts();
// Every file of layouts/album/ and the shared styles, compiled into the album app module.
const std::vector<EmbeddedLayout>& albumLayouts();

} // namespace app
