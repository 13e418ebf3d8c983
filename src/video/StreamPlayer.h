#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "video/LiveServerLookup.h"
#include "video/LiveStreamSession.h"

#include <vector>

namespace video {

// Plays the scheduled stream the fan chose: "QOR" + `stream_nm` + `art_id`, from the live-stream server
// the app profile names. Frame 1 waits for the profile, frame 2 connects and plays, frame 3 moves the host
// to its frame 4.
//
// The back button `bbback` works from frame 1 on and always takes the same steps for whatever is open
// (surface, stream, connection), stops all sound and goes to frame 3: a fan is never held by a server that
// does not answer.
class StreamPlayer : public stage::Clip {
public:
    static constexpr bool kReturnsToParent = true;

    StreamPlayer();
    static std::vector<stage::ControlRequirement> requiredControls();

    // "QOR" + stream name + artist id, joined without separators.
    static std::string streamNameFor(const std::string& streamName, const std::string& artistId);

protected:
    void leftStage() override;

private:
    void frameWaitForServer();
    void frameConnect();
    void frameHandBack();
    void leave();

    LiveServerLookup m_server;
    LiveStreamSession m_session;
};

} // namespace video
