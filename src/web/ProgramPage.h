#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "web/MemberPageFrames.h"

#include <vector>

namespace web {

// The member network's program page in the page viewer, a section of the hub.
class ProgramPage : public stage::Clip {
public:
    static constexpr bool kReturnsToParent = true;

    ProgramPage() : m_frames(*this, "program") {}
    static std::vector<stage::ControlRequirement> requiredControls() {
        return MemberPageFrames::requiredControls();
    }

private:
    MemberPageFrames m_frames;
};

} // namespace web
