#include "OtherPlugin.h"

#include <cstdlib>

// Made only if a loader instantiates a plugin it should have refused: the test process then fails loudly.
OtherPlugin::OtherPlugin() {
    std::abort();
}
