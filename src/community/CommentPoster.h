#pragma once

#include "community/CommentsWall.h"
#include "platform/stage/TickTimer.h"

namespace stage {
class Clip;
} // namespace stage

namespace community {

// The comment form of a wall: frame 1 writes and sends (`com`, `sub`, `cls_com`, `backmsg`), frame 2 thanks
// the fan with a five-second countdown in `text1` and returns to writing, frame 3 is closed (`comm` opens
// it again).
class CommentPoster {
public:
    static constexpr const char* kEmptyComment = "Please enter a comment.";
    static constexpr const char* kPostFailed = "Failled!! Sorry Try Again ";
    static constexpr int kThanksTicks = 5;

    CommentPoster(stage::Clip& owner, WallKind kind);

    void writing();
    void thanks();
    void closed();

private:
    void submit();

    stage::Clip& m_owner;
    WallKind m_kind;
    stage::TickTimer m_countdown;
};

} // namespace community
