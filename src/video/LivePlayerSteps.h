#pragma once

#include "platform/stage/ClipRegistry.h"
#include "video/LiveMediaSource.h"
#include "video/LiveServerLookup.h"
#include "video/LiveStreamSession.h"

#include <functional>
#include <string>
#include <vector>

namespace stage {
class Clip;
} // namespace stage

namespace video {

// What every live player does on its three frames, a component of the player's clip: frame 1 waits for the
// app profile's live-stream server, frame 2 connects and plays the stream the player names, frame 3 moves the
// host to its frame 4.
//
// The back button `bbback` works from frame 1 on and always takes the same steps for whatever is open
// (surface, stream, connection): it stops all sound and goes to frame 3, so a fan is never held by a server
// that does not answer.
class LivePlayerSteps {
public:
    struct Hooks {
        // Frame 1, before the server is asked.
        std::function<void()> waiting;
        // Frame 2, before the connection opens: the name of the stream to play.
        std::function<std::string()> streamName;
        // The player ends by any way: what it runs besides the stream stops.
        std::function<void()> ending;
    };

    LivePlayerSteps(stage::Clip& player, Hooks hooks);
    static std::vector<stage::ControlRequirement> requiredControls();

    // Closes whatever is open, stops all sound and hands back.
    void leave();
    // The player left the stage: whatever is open closes.
    void close();

private:
    void frameWaitForServer();
    void frameConnect();
    void frameHandBack();

    stage::Clip& m_player;
    Hooks m_hooks;
    LiveServerLookup m_server;
    LiveStreamSession m_session;
    // What the desktop's media controls see while frame 2 plays.
    LiveMediaSource m_media{m_player, m_session, 2};
};

} // namespace video
