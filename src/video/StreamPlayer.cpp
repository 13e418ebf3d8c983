/*
 * Supplies the shared live-player steps with the chosen stream: the waiting step copies the artist
 * id and stream name from SharedValues into controls, and the name callback reads them back from
 * there.
 */
#include "video/StreamPlayer.h"

#include "identity/SharedValues.h"

namespace video {

StreamPlayer::StreamPlayer()
    : m_steps(*this,
              {
                  .waiting = [this] { fillFromSharedValues(); },
                  .streamName = [this] { return streamNameFor(textOf("stream_nm"), textOf("art_id")); },
                  .ending = {},
              }) {}

std::vector<stage::ControlRequirement> StreamPlayer::requiredControls() {
    return LivePlayerSteps::requiredControls();
}

std::string StreamPlayer::streamNameFor(const std::string& streamName, const std::string& artistId) {
    // "live" and "42" give "QORlive42", and so do "live4" and "2".
    return "QOR" + streamName + artistId;
}

void StreamPlayer::fillFromSharedValues() {
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_id", values->get(identity::keys::GlobalUsername3_A));
        setText("stream_nm", values->get(identity::keys::Global_nam));
    }
}

void StreamPlayer::leftStage() {
    m_steps.close();
}

} // namespace video
