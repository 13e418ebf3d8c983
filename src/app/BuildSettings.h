#pragma once

#include <map>
#include <string>

namespace app {

// The build settings a layout may name as ${SETTING}, in both app bodies.
std::map<std::string, std::string> buildSettings();

} // namespace app
