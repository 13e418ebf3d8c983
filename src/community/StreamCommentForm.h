#pragma once

#include "community/CommentPoster.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace community {

// The form that posts one comment to the stream wall and thanks the fan with a five-second countdown.
class StreamCommentForm : public stage::Clip {
public:
    StreamCommentForm();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels() { return {"writing", "thanks", "closed"}; }

private:
    CommentPoster m_poster;
};

} // namespace community
