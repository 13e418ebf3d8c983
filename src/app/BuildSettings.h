#pragma once

#include "app/EmbeddedLayouts.h"
#include "platform/stage/LayoutLibrary.h"

#include <map>
#include <string>
#include <vector>

namespace app {

// The build settings a layout may name as ${SETTING}, in both app bodies.
std::map<std::string, std::string> buildSettings();

// A layout library of compiled-in layout files, with the build settings filled in. With parseOnFirstUse, a
// clip's layout is parsed when its class is first looked up (styles at once).
stage::LayoutLibrary layoutsWithBuildSettings(const std::vector<EmbeddedLayout>& files,
                                              bool parseOnFirstUse = false);

} // namespace app
