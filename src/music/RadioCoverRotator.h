#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/TickTimer.h"

#include <string>
#include <vector>

namespace music {

// The cover beside the radio: after a 4-second lead-in it asks the network host for a cover name, shows that
// picture from the radio host for 10 seconds, then asks again, alternating between its two cover frames.
// A reply with an empty name, or none, ends the cycle on that frame.
//
// The rotator lives on the hub's radio frame: leaving the radio takes it off the stage, which ends its timer
// and drops any reply still under way, so an idle hub asks for no covers. Opening the radio again starts
// with the lead-in.
class RadioCoverRotator : public stage::Clip {
public:
    static constexpr int kLeadInTicks = 4;
    static constexpr int kCoverTicks = 10;
    static constexpr double kPictureX = -463.65;
    static constexpr double kPictureY = 103.75;

    RadioCoverRotator();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameLeadIn();
    void frameCover(const char* countdownText, const char* otherFrame);
    void coverArrived(const std::string& coverName, const char* countdownText, const char* otherFrame);
    void tellCoverShown(const std::string& address);
    void countDown(int ticks, const char* text, std::function<void()> atZero);

    stage::TickTimer m_countdown;
    std::shared_ptr<stage::PictureHolder> m_picture;
};

} // namespace music
