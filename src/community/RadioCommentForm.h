#pragma once

#include "community/CommentPoster.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <vector>

namespace community {

// The form that posts one comment to the radio wall and thanks the fan with a five-second countdown.
class RadioCommentForm : public stage::Clip {
public:
    RadioCommentForm();
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    CommentPoster m_poster;
};

} // namespace community
