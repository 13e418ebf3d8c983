#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "video/BreakCheck.h"
#include "video/LivePlayerSteps.h"

#include <string>
#include <vector>

namespace video {

// Plays the artist's own live channel, "QOR" + `artnam`, while checking every three seconds whether a break
// is on, through the steps of every live player (LivePlayerSteps). Frame 1 waits for the app profile; frame 2
// sends the first break check, then connects and plays; frame 3 moves the host to its frame 4.
//
// A break ("readdy"), at any time on frame 2 and even before the connection is open, ends the player once;
// so does the back button `bbback`, which works from frame 1 on. Leaving by any way stops the checks.
class ChannelPlayer : public stage::Clip {
public:
    static constexpr bool kReturnsToParent = true;

    ChannelPlayer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels() { return LivePlayerSteps::requiredLabels(); }

    static std::string streamNameFor(const std::string& artistName);

protected:
    void leftStage() override;

private:
    void showStreamName();
    std::string startBreakChecks();

    // Made before the steps, whose `ending` stops the checks, and gone after them.
    BreakCheck m_breakCheck;
    LivePlayerSteps m_steps;
};

} // namespace video
