#pragma once

#include "community/CommentsWall.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace community {

// A comments wall's list: open on frame 1, refreshing every three seconds; collapsed on frame 2. The layout
// picks the wall by the class it names: each wall registers this class under its own name (addVariant).
class CommentsList : public stage::Clip {
public:
    explicit CommentsList(WallKind kind);
    static std::vector<stage::ControlRequirement> requiredControls(WallKind kind);
    static std::vector<std::string> requiredLabels() { return {"collapsed"}; }

    const CommentsWall& wall() const { return m_wall; }

private:
    void frameOpen();
    void frameCollapsed();

    CommentsWall m_wall;
};

} // namespace community
