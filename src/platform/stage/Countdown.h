#pragma once

#include "platform/stage/TickTimer.h"

#include <functional>
#include <string>

namespace stage {

class Clip;
class CountdownGauge;
class TextField;

// Whole seconds counting down to zero in a text of a clip: after each second the text shows the seconds
// left, and at zero the countdown ends and its action runs. To a reader the text is a progress bar of the
// time left against the whole span (CountdownGauge), named by the captions around it.
class Countdown {
public:
    explicit Countdown(Clip& owner);

    // Counts `seconds` down in the owner's text `textName`; the text keeps what it shows until the first
    // second has gone. Starting again starts over.
    void start(std::string textName, int seconds, std::function<void()> atZero);
    void stop();
    bool isRunning() const { return m_timer.isRunning(); }

private:
    void show(int secondsLeft);
    // The text's gauge, given to it on first use: a text is made anew with each showing of its frame.
    static CountdownGauge& gaugeOf(TextField& text);

    Clip& m_owner;
    TickTimer m_timer;
    std::string m_textName;
    int m_spanSeconds = 0;
};

} // namespace stage
