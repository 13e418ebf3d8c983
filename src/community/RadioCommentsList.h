#pragma once

#include "community/CommentsWall.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace community {

// The radio comments wall: open on frame 1, refreshing every three seconds; collapsed on frame 2.
class RadioCommentsList : public stage::Clip {
public:
    RadioCommentsList();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels() { return {"collapsed"}; }
    const CommentsWall& wall() const { return m_wall; }

private:
    void frameOpen();
    void frameCollapsed();

    CommentsWall m_wall;
};

} // namespace community
