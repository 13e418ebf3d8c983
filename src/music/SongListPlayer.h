#pragma once

#include "music/BalanceSlider.h"
#include "music/PlayerCore.h"
#include "music/PlayerMediaSource.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"

#include <string>
#include <vector>

namespace music {

class SongFeed;

// The album app's song list: lists the album's songs and plays the one the fan taps, with its notes, its
// likes count (from the album play report), a balance knob and speaker and bar meters. It has no next or
// previous and stops at the end of a song. The chosen title goes to the like and share panels through
// `Global_SONG`.
//
// Frame 1 ("open") fetches the list; frame 2 ("list") is the list with nothing playing; frame 3
// ("restart") builds the chosen song's address, reports it and plays on; frame 4 ("playing") starts the
// song and listens to the controls. `back_btn` stops all sound and shows the list.
class SongListPlayer : public stage::Clip {
public:
    static constexpr int kPauseLookFrame = 3;
    // The speakers grow from this size with the peak; the bar masks open up to kBarsWidth.
    static constexpr double kSpeakerSize = 60;
    static constexpr double kSpeakerGrowth = 8;
    static constexpr double kBarsWidth = 27;

    SongListPlayer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();
    // What `songInfoClip` and the `scrollingText` inside it hold.
    static std::vector<stage::ControlRequirement> songInfoControls();
    static std::vector<stage::ControlRequirement> scrollingTextControls();

    const PlayerCore& player() const { return m_player; }

private:
    void frameOpen();
    void frameList();
    void frameRestart();
    void framePlaying();

    void feedArrived(const std::string& body);
    void takeRow(const SongEntry& row);
    void backToList();
    void showTitle();
    void refreshParts(platform::Sound* sound);
    void showMeters(double left, double right);

    PlayerCore m_player;
    BalanceSlider m_balance;
    PlayerMediaSource m_media{*this, m_player, {.volume = nullptr, .nextAndPrevious = false}};
    // The chosen row's notes and folder.
    std::string m_bio;
    std::string m_path;
};

} // namespace music
