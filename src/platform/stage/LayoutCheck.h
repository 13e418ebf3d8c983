#pragma once

#include "platform/stage/ClipRegistry.h"
#include "platform/stage/LayoutLibrary.h"

#include <string>
#include <vector>

namespace stage {

// Checks the contract between layouts and clip classes: every registered class has a layout that places each
// control it asks for, of the right kind, on every frame it asks on, and gives every label its code names;
// every clip a layout places names a class that exists. Each problem names clip, frame (or line) and name.
std::vector<std::string> checkLayouts(const LayoutLibrary& layouts, const ClipRegistry& registry);

} // namespace stage
