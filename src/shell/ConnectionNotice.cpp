/*
 * Turns the service client's request activity into one of four frames. Entering "quiet" subscribes
 * to the activity, each change then passes through onActivity(), and show() picks the frame from
 * two facts: hosts unreachable, and a wait that outlasted the patience timer.
 */
#include "shell/ConnectionNotice.h"

#include "net/ServiceClient.h"

namespace shell {

ConnectionNotice::ConnectionNotice() {
    onFrame("quiet", [this] {
        stop();
        watch();
    });
}

ConnectionNotice::~ConnectionNotice() {
    if (m_activity) {
        m_activity->setOnChange(nullptr);
    }
}

std::vector<std::string> ConnectionNotice::requiredLabels() {
    return {"quiet", "unreachable", "waiting", "unreachable_waiting"};
}

std::vector<stage::ControlRequirement> ConnectionNotice::requiredControls() {
    return {
        {"banner", stage::ControlKind::Text, {"unreachable"}},
        {"banner", stage::ControlKind::Text, {"unreachable_waiting"}},
    };
}

void ConnectionNotice::watch() {
    if (m_activity) {
        return;
    }
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    m_activity = &client->activity();
    m_activity->setOnChange(bindWeak(&ConnectionNotice::onActivity));
    // Catches up with requests already under way before the subscription.
    onActivity();
}

void ConnectionNotice::leftStage() {
    // Clearing the pointer lets the next entry to "quiet" subscribe again.
    if (m_activity) {
        m_activity->setOnChange(nullptr);
        m_activity = nullptr;
    }
    stopPatience();
}

void ConnectionNotice::onActivity() {
    if (!m_activity) {
        return;
    }
    // With the 400 ms patience, a sole request answered after 300 ms brings the count to 0 and
    // stops the timer, so the spinner never shows.
    if (m_activity->awaitedReplies() == 0) {
        stopPatience();
        m_waitedLong = false;
    } else if (!m_patience && !m_waitedLong) {
        // Runs inside whatever sent the request (often a frame's set-up): only the timer moves this clip.
        m_patience = platform().clock.startTimer(kPatienceMs, false, [weak = weakSelf(this)] {
            if (auto self = weak.lock()) {
                self->onPatienceOver();
            }
        });
        return;
    }
    show();
}

void ConnectionNotice::onPatienceOver() {
    // The timer fires once, so its id is cleared here to let a later wait start another.
    m_patience = 0;
    m_waitedLong = m_activity && m_activity->awaitedReplies() > 0;
    show();
}

void ConnectionNotice::stopPatience() {
    if (m_patience) {
        platform().clock.stopTimer(m_patience);
        m_patience = 0;
    }
}

void ConnectionNotice::show() {
    const bool unreachable = m_activity && m_activity->unreachable();
    const char* state = unreachable ? (m_waitedLong ? "unreachable_waiting" : "unreachable")
                                    : (m_waitedLong ? "waiting" : "quiet");
    // Moving only on a change keeps "quiet" from re-entering itself, since its set-up can lead
    // back here through watch().
    if (state != currentLabel()) {
        gotoAndStop(state);
    }
}

} // namespace shell
