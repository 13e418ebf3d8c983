#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/PanelMotion.h"

#include <string>
#include <vector>

namespace music {

// The album app's play screen: three views, between which its timeline moves through short animated
// stretches. The player view (frame 10, "player") holds the album track player and the cover; the notes
// view (frame 29, "notes") the liner notes, fetched afresh at every showing, and the cover; the photos view
// (frame 40, "photos") the album's photo strip. Frame 1 hands the album's identity to the track player.
//
// The track player is one clip across every frame: it is hidden outside the player view but goes on
// playing, so coming back to the player never restarts the song. On the way to the notes a sheet grows over
// the player (frames 11 to 19) and the notes box opens (20 to 28); on the way back the box closes (30 to
// 38) and the sheet shrinks off the player (1 to 9). The panel never stops the sound.
class AlbumPlayerPanel : public stage::Clip {
public:
    AlbumPlayerPanel();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();
    // What the `notes` scroll view's content holds.
    static std::vector<stage::ControlRequirement> linerNotesControls();

private:
    void frameIdentity();
    void framePlayer();
    void frameTowardsNotes();
    void frameNotesComing();
    void frameNotes();
    void frameTowardsPlayer();
    void frameBackToStart();
    void framePhotos();

    void showCover();
    void removeCover();
    void tellCoverShown(const std::string& address);
    void requestLinerNotes();
    void showLinerNotes(const std::string& notes);
    void showTrackPlayer(bool shown);
    stage::TextField* linerNotesText();

    stage::PanelMotion m_sheet;
    stage::PanelMotion m_notesBox;
    std::string m_linerNotes;
};

} // namespace music
