/*
 * Turns the tick count of a TickTimer into the seconds left and writes them both to a text of the
 * owner clip and to the gauge that the text holds as its focus stop. start() sets the name and
 * span that each tick reads. The text is looked up by name every time, so one made anew in between
 * gets its own gauge.
 */
#include "platform/stage/Countdown.h"

#include "platform/stage/Clip.h"
#include "platform/stage/Controls.h"
#include "platform/stage/CountdownGauge.h"

#include <algorithm>

namespace stage {

Countdown::Countdown(Clip& owner) : m_owner(owner), m_timer(owner) {}

void Countdown::start(std::string textName, int seconds, std::function<void()> atZero) {
    m_textName = std::move(textName);
    // A span of 0 or less counts as 1, so the action still waits for a tick.
    m_spanSeconds = std::max(1, seconds);
    if (TextField* text = m_owner.text(m_textName)) {
        // Before the first second the text may still show the layout's placeholder; the gauge already
        // knows the whole span is left.
        gaugeOf(*text).show(m_spanSeconds, m_spanSeconds);
    }
    m_timer.start(
        [this, atZero = std::move(atZero)](int tickCount) {
            // With a span of 10, tick 3 leaves 7 and tick 10 leaves 0.
            const int left = std::max(0, m_spanSeconds - tickCount);
            show(left);
            if (left == 0) {
                // Stopping comes before the action: done afterwards, it would also end a countdown
                // the action had just started.
                m_timer.stop();
                if (atZero) {
                    atZero();
                }
            }
        },
        m_spanSeconds);
}

void Countdown::stop() {
    m_timer.stop();
}

void Countdown::show(int secondsLeft) {
    m_owner.setText(m_textName, std::to_string(secondsLeft));
    if (TextField* text = m_owner.text(m_textName)) {
        gaugeOf(*text).show(secondsLeft, m_spanSeconds);
    }
}

CountdownGauge& Countdown::gaugeOf(TextField& text) {
    // No stop, or one of another kind, fails the cast and is replaced below.
    if (auto* gauge = dynamic_cast<CountdownGauge*>(text.focusStop())) {
        return *gauge;
    }
    auto gauge = std::make_unique<CountdownGauge>();
    // Taken before the move, which leaves the pointer empty while the gauge itself stays put.
    CountdownGauge& made = *gauge;
    text.setFocusStop(std::move(gauge));
    return made;
}

} // namespace stage
