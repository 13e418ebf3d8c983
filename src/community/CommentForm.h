#pragma once

#include "community/CommentPoster.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace community {

// The form that posts one comment to a wall and thanks the fan with a five-second countdown. The layout
// picks the wall by the class it names: each wall registers this class under its own name (addVariant).
class CommentForm : public stage::Clip {
public:
    explicit CommentForm(WallKind kind);
    static std::vector<stage::ControlRequirement> requiredControls(WallKind kind);
    static std::vector<std::string> requiredLabels() { return {"writing", "thanks", "closed"}; }

private:
    CommentPoster m_poster;
};

} // namespace community
