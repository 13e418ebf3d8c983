#pragma once

#include "music/SongEntry.h"
#include "platform/Sound.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/NamedControl.h"
#include "platform/stage/SliderStop.h"
#include "platform/stage/Stage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stage {
class Clip;
} // namespace stage

namespace music {

// The player state and behaviour that every song player shares: its rows, the song to play and where from,
// the streamed sound, play/pause, Next and Previous with their wrap, the scrub of `trackScrubber`, the
// restart through the owner's restart frame, and the refresh of the times and bars on every frame. The clip
// that owns the core keeps its frames: its restart frame builds the song address (and reports the song), it
// decides what the end of a song leads to and what a newly taken row shows, and it adds its own per-frame
// parts (meters, volume or balance) through the refresh hook.
//
// Controls it uses on the owner: `list`, `playBtn` (play look on frame 1), `displayTime`,
// `displayFullTime`, `trackScrubber` holding `ghostKnob`, `scrubberRect`, `positionBar`, `follower` and
// `loadedProgressBar`, and, for a player that listens to them, `nextBtn` and `previousBtn`.
class PlayerCore {
public:
    static constexpr int kStartBufferMs = 5000;
    // The owner's frame that builds the address of the song to play and plays on to the frame that starts it.
    static constexpr const char* kRestartLabel = "restart";

    struct Hooks {
        // The set-up of the owner's frame labelled kRestartLabel: builds the song address from trackToPlay()
        // and reports the song where the player reports. The core also runs it itself when a restart comes
        // while that frame is already on show, so that a second change of song still gets its own address.
        std::function<void()> restartFrame;
        // The song played to its end.
        std::function<void()> songEnded;
        // A row became the song to play: the user chose another row of the list, or Next or Previous stepped
        // to one. The core restarts right after.
        std::function<void(const SongEntry&)> rowTaken;
        // Every frame once a song has started, after the core's own refresh.
        std::function<void(platform::Sound*)> refresh;
        // The playing song's tags have been read.
        std::function<void(const platform::SoundTags&)> tagsRead;
    };

    // pauseLook: the label of the play button's frame that shows the pause look (its play look is "play").
    PlayerCore(stage::Clip& owner, std::string pauseLook);
    ~PlayerCore();
    PlayerCore(const PlayerCore&) = delete;
    PlayerCore& operator=(const PlayerCore&) = delete;

    void setHooks(Hooks hooks) { m_hooks = std::move(hooks); }

    // The controls above, for an owner that shows them all on the same frames and listens to Next and
    // Previous.
    static std::vector<stage::ControlRequirement> requiredControls(stage::FrameRange frames);
    // What the clip placed as `trackScrubber` must hold.
    static std::vector<stage::ControlRequirement> scrubberControls();

    // What a player does when it opens: the sound stopped, nothing selected, from the start, not playing.
    void open();

    // Rows, shown in the list in feed order.
    void setRows(std::vector<SongEntry> rows);
    const std::vector<SongEntry>& rows() const { return m_rows; }
    std::size_t rowCount() const { return m_rows.size(); }
    // The selected row, or nullptr.
    const SongEntry* selectedRow() const;
    // Selects a row as the player itself does: no rowTaken and no restart.
    void selectRow(std::size_t index);

    const std::string& trackToPlay() const { return m_trackToPlay; }
    void setTrackToPlay(std::string title) { m_trackToPlay = std::move(title); }
    const std::string& songAddress() const { return m_songAddress; }
    void setSongAddress(std::string address) { m_songAddress = std::move(address); }
    std::int32_t pausePositionMs() const { return m_pausePositionMs; }
    void setPausePositionMs(std::int32_t ms) { m_pausePositionMs = ms; }
    // The song has been started and its sound not stopped since. A sound the app-wide switch stopped is
    // stopped, so the next play/pause resumes it.
    bool isPlaying() const;
    bool isDragging() const { return m_dragging; }
    // How far an arrow key moves the seek bar.
    static constexpr double kSeekStepMs = 5000;
    // Where the song is: where it plays, or where it will go on from.
    std::int32_t positionMs() const;
    platform::Sound* sound() const { return m_sound.get(); }

    // Start a song: a new sound for the song address, streamed with the start buffer, played from
    // pausePositionMs(); the pause look; the ghost knob hidden and the scrub range set; the refresh running.
    void startSong();
    // Plays trackToPlay() from pausePositionMs() through the restart frame: moves there and plays on, or,
    // when it is already on show, runs its set-up again and plays on.
    void restart();
    // Wires the list of the frame on show: a row the user chooses, other than the selected one, stops the
    // sound, takes the row's title, resets the position, goes to rowTaken and restarts.
    void listenToList();
    // Wires the list, `playBtn` and `trackScrubber` of the frame on show.
    void listen();
    stage::SliderStop::Model seekModel();
    // Wires `nextBtn` and `previousBtn` of the frame on show to goNext() and goPrevious().
    void listenToNextAndPrevious();
    void togglePlay();
    // Next and Previous select the row after or before the selected one, wrapping at the ends, take its
    // title, reset the position, go to rowTaken and restart. Next only stops the sound; Previous also cancels
    // its download when the file has not fully arrived. Nothing happens when there is no row.
    void goNext();
    void goPrevious();
    // What a release of the scrubber at positionMs does: while a song plays, it plays on from there (held to
    // the audio received so far) through the restart frame; otherwise nothing.
    void seekTo(int positionMs);
    void stopSound();

private:
    bool selectNext();
    bool selectPrevious();
    // The selected row has just been taken: hands it to rowTaken, then restarts.
    void playTakenRow();
    void playAgainWhenHostsBack();
    void chooseRow(int index);
    void scrubPressed(stage::Point point);
    void scrubReleased();
    void refresh();
    void showPlayLook(bool pause);
    void takeSelected();
    stage::Clip* scrubber();

    stage::Clip& m_owner;
    std::string m_pauseLook;
    Hooks m_hooks;
    std::vector<SongEntry> m_rows;
    int m_selected = -1;
    std::string m_trackToPlay;
    std::string m_songAddress;
    // The core's own pause stopped the sound, rather than the app-wide switch.
    bool m_pausedHere = false;
    std::int32_t m_pausePositionMs = 0;
    bool m_dragging = false;
    std::unique_ptr<platform::Sound> m_sound;
    // The sound a Next or a restart left behind, still arriving: a start of the same address takes it up
    // again instead of fetching the file anew. Only one is kept.
    std::unique_ptr<platform::Sound> m_leftBehind;
    stage::FrameTick m_frameTick;
    bool m_frameTickRunning = false;
    // What refresh() reads and moves on every frame.
    stage::NamedControl<stage::TextField> m_fullTime{"displayFullTime"};
    stage::NamedControl<stage::TextField> m_time{"displayTime"};
    stage::NamedControl<stage::Clip> m_scrubber{"trackScrubber"};
    stage::NamedControl<stage::DisplayObject> m_scrubberRect{"scrubberRect"};
    stage::NamedControl<stage::DisplayObject> m_positionBar{"positionBar"};
    stage::NamedControl<stage::DisplayObject> m_loadedBar{"loadedProgressBar"};
    stage::NamedControl<stage::DisplayObject> m_follower{"follower"};
};

} // namespace music
