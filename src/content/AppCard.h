#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/Tween.h"

#include <functional>
#include <string>
#include <vector>

namespace content {

// The card of the music product chosen in the catalogue: its front picture on frame 1, its back on frame 2.
// A tap on the picture turns the card over: the side shown folds to its vertical middle line, the card moves
// to the other frame, which asks for that side's picture anew, and the new side unfolds once it is known. A
// side whose reply is not "ready" stays empty with nothing to tap.
class AppCard : public stage::Clip {
public:
    // Each half of the turn.
    static constexpr double kFoldMs = 160;

    AppCard();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameSide(const char* endpoint, const char* otherSide);
    void turnTo(const char* side);
    void unfold(const std::string& url);
    void setFold(double openness);

    stage::Tween m_fold;
};

} // namespace content
