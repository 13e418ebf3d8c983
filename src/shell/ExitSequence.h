#pragma once

#include "ads/ExitAdvert.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/Countdown.h"

#include <vector>

namespace stage {
class Clip;
}

namespace shell {

// The end of a run, on AppRoot's exit frame: log the member out, show the exit advert, count five seconds in
// `text1` from the advert's arrival, quit at "0". A tap on the advert reports and opens its page; the count
// goes on. Without an advert nothing counts and the app stays: `close_btn` quits.
//
// A component of AppRoot, built with it; begin() runs from the exit frame's set-up.
class ExitSequence {
public:
    static constexpr int kCountdownSeconds = 5;

    explicit ExitSequence(stage::Clip& appRoot);
    ExitSequence(const ExitSequence&) = delete;
    ExitSequence& operator=(const ExitSequence&) = delete;

    void begin();
    bool isCountingDown() const { return m_countdown.isRunning(); }

    // The controls of the exit frame that the sequence looks up.
    static std::vector<stage::ControlRequirement> requiredControls(int exitFrame);

private:
    void startCountdown();
    void quit();

    stage::Clip& m_root;
    ads::ExitAdvert m_advert;
    stage::Countdown m_countdown;
    bool m_quitting = false;
};

} // namespace shell
