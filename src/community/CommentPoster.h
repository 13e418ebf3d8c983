#pragma once

#include "community/CommentsWall.h"
#include "platform/stage/Countdown.h"

namespace stage {
class Clip;
} // namespace stage

namespace community {

// The comment form of a wall: frame 1 writes and sends (`com`, `sub`, `cls_com`, `backmsg`, and `unsent`
// beside it for a post that did not go out), frame 2 thanks the fan with a five-second countdown in `text1`
// and returns to writing, frame 3 is closed (`comm` opens it again). A comment that did not go out is kept:
// it stays in its field, and comes back into it when the form is opened again.
class CommentPoster {
public:
    static constexpr const char* kEmptyComment = "Please enter a comment.";
    static constexpr const char* kPostFailed = "Failled!! Sorry Try Again ";
    static constexpr const char* kNotSent = "Not sent. Tap Post to try again.";
    static constexpr int kThanksTicks = 5;

    CommentPoster(stage::Clip& owner, WallKind kind);

    void writing();
    void thanks();
    void closed();

private:
    void submit();
    // Puts a comment that did not go out back into an empty field, with the line that says so.
    void giveBack(const std::string& comment);

    stage::Clip& m_owner;
    WallKind m_kind;
    stage::Countdown m_countdown;
    std::string m_unsent;
};

} // namespace community
