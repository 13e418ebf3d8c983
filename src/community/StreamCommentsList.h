#pragma once

#include "community/CommentsWall.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace community {

// The stream comments wall: open on frame 1, refreshing every three seconds; collapsed on frame 2.
class StreamCommentsList : public stage::Clip {
public:
    StreamCommentsList();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels() { return {"collapsed"}; }
    const CommentsWall& wall() const { return m_wall; }

private:
    void frameOpen();
    void frameCollapsed();

    CommentsWall m_wall;
};

} // namespace community
