#pragma once

#include "music/LoopingPlayer.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace music {

class SongFeed;

// The player view of the album player panel: fetches the album track feed, starts the first track at once
// and plays the album through, going on to the first track after the last. Every track comes from the
// folder of the feed's first song (`thepath`). It has a volume knob and six level meters, and sends no
// play report.
//
// Frame 1 opens and fetches; frame 2 ("restart") builds the address of the song to play and plays on;
// frame 3 ("playing") starts it and listens to the controls. The player never stops its own sound: the
// album app's back buttons stop all sound.
class AlbumTrackPlayer : public stage::Clip {
public:
    AlbumTrackPlayer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels() { return LoopingPlayer::requiredLabels(); }

    const PlayerCore& player() const { return m_player.core(); }

private:
    void frameOpen();
    void frameRestart();

    void feedArrived(const std::string& body);

    LoopingPlayer m_player;
};

} // namespace music
