#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "web/MemberPageFrames.h"

#include <vector>

namespace web {

// The member network's merch page in the page viewer, a section of the hub.
class MerchPage : public stage::Clip {
public:
    static constexpr bool kReturnsToParent = true;

    MerchPage() : m_frames(*this, "merch") {}
    static std::vector<stage::ControlRequirement> requiredControls() {
        return MemberPageFrames::requiredControls();
    }

private:
    MemberPageFrames m_frames;
};

} // namespace web
