#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "video/LivePlayerSteps.h"

#include <string>
#include <vector>

namespace video {

// Plays the scheduled stream the fan chose: "QOR" + `stream_nm` + `art_id`, from the live-stream server
// the app profile names, through the steps of every live player (LivePlayerSteps): frame 1 waits for the
// profile, frame 2 connects and plays, frame 3 moves the host to its frame 4; `bbback` leaves from frame 1
// on.
class StreamPlayer : public stage::Clip {
public:
    static constexpr bool kReturnsToParent = true;

    StreamPlayer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels() { return LivePlayerSteps::requiredLabels(); }

    // "QOR" + stream name + artist id, joined without separators.
    static std::string streamNameFor(const std::string& streamName, const std::string& artistId);

protected:
    void leftStage() override;

private:
    void fillFromSharedValues();

    LivePlayerSteps m_steps;
};

} // namespace video
