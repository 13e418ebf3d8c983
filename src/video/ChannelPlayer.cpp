/*
 * Joins the shared live-player steps to the break check through three hooks: frame 1 shows a name,
 * frame 2 starts the checks and supplies the stream name, and any ending stops the checks.
 */
#include "video/ChannelPlayer.h"

#include "identity/SharedValues.h"

namespace video {

ChannelPlayer::ChannelPlayer()
    : m_breakCheck(*this), m_steps(*this, {
                                              .waiting = [this] { showStreamName(); },
                                              .streamName = [this] { return startBreakChecks(); },
                                              .ending = [this] { m_breakCheck.stop(); },
                                          }) {}

std::vector<stage::ControlRequirement> ChannelPlayer::requiredControls() {
    std::vector<stage::ControlRequirement> needs = LivePlayerSteps::requiredControls();
    needs.push_back({"timer_txt", stage::ControlKind::Value, {2, 2}});
    return needs;
}

std::string ChannelPlayer::streamNameFor(const std::string& artistName) {
    return "QOR" + artistName;
}

void ChannelPlayer::showStreamName() {
    if (auto* values = provided<identity::SharedValues>()) {
        setText("stream_nm", values->get(identity::keys::Global_nam));
    }
}

// Called by the steps on frame 2, after the profile reply has filled artnam: with "Nova" there the
// result is "QORNova". art_id is refreshed first because the break check sends it.
std::string ChannelPlayer::startBreakChecks() {
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_id", values->get(identity::keys::GlobalUsername3_A));
    }
    // The first check goes out before the connection is opened.
    m_breakCheck.start(textOf("art_id"), [this] { m_steps.leave(); });
    return streamNameFor(textOf("artnam"));
}

// Only closes, because leave() would also move a clip that has already left the stage.
void ChannelPlayer::leftStage() {
    m_steps.close();
}

} // namespace video
