#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <vector>

namespace shell {

// A looping title: every pass through its first frame copies the album and artist name from the shared
// values and rolls the artist name (or nothing, when it is empty) in `roll_txt`.
class NameTicker : public stage::Clip {
public:
    NameTicker();
    static std::vector<stage::ControlRequirement> requiredControls();
};

} // namespace shell
