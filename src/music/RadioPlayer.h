#pragma once

#include "music/LoopingPlayer.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace music {

class SongFeed;

// The artist app's radio, on the hub's "radio" frame: fetches the radio song feed, starts the first song at
// once and plays through the list again and again, wrapping at both ends. Every song it starts is reported
// with the radio play report; the credits shown are the feed's first song's.
//
// Frame 1 opens and fetches; frame 2 ("restart") builds the address of the selected song, reports it and
// plays on; frame 3 ("playing") starts the song and listens to the controls. The radio never stops its own
// sound on leaving: the hub's `back_rad` stops all sound.
class RadioPlayer : public stage::Clip {
public:
    RadioPlayer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels() { return LoopingPlayer::requiredLabels(); }
    // What `songInfoClip` and the `scrollingText` inside it hold.
    static std::vector<stage::ControlRequirement> songInfoControls();
    static std::vector<stage::ControlRequirement> creditControls();

    const PlayerCore& player() const { return m_player.core(); }

private:
    void frameOpen();
    void frameRestart();

    void feedArrived(const std::string& body);
    void showFirstSong(const SongFeed& feed);
    void showRow(const SongEntry& row);

    LoopingPlayer m_player;
    // The artist id of the song to play: `SID` of its row.
    std::string m_artistId;
};

} // namespace music
