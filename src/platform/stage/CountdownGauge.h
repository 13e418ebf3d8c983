#pragma once

#include "platform/stage/FocusStop.h"

namespace stage {

// What a reader reads of a countdown's text: a progress bar of the seconds left against the whole span it
// counts. The keyboard passes it by; the Countdown that writes the text keeps it up to date.
class CountdownGauge : public FocusStop {
public:
    StopRole role() const override { return StopRole::Progress; }
    bool takesFocus() const override { return false; }
    bool keyPressed(int) override { return false; }

    int secondsLeft() const { return m_secondsLeft; }
    int spanSeconds() const { return m_spanSeconds; }
    void show(int secondsLeft, int spanSeconds);

private:
    int m_secondsLeft = 0;
    int m_spanSeconds = 0;
};

} // namespace stage
