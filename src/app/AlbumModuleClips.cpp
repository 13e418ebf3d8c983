#include "app/AlbumApp.h"
#include "community/SongLikePanel.h"
#include "community/SongSharePanel.h"
#include "content/AlbumPhotosScreen.h"
#include "music/AlbumPlayerPanel.h"
#include "music/AlbumTrackPlayer.h"
#include "music/BalanceSlider.h"
#include "music/SharedParts.h"
#include "music/SongListPlayer.h"

namespace app {

// The album app's players and what sits beside them: the song list with its like and share panels, and the
// player panel with its track player, liner notes and photos.
void registerAlbumPlayerClips(stage::ClipRegistry& registry) {
    registry.add<music::SongListPlayer>("SongListPlayer");
    registry.add<music::AlbumTrackPlayer>("AlbumTrackPlayer");
    registry.add<music::AlbumPlayerPanel>("AlbumPlayerPanel");
    registry.add<content::AlbumPhotosScreen>("AlbumPhotosScreen");
    registry.add<community::SongLikePanel>("SongLikePanel");
    registry.add<community::SongSharePanel>("SongSharePanel");
    music::registerSharedParts(registry);
    registry.addPart("PanSlider", music::BalanceSlider::sliderControls());
    registry.addPart("SongInfoClip", music::SongListPlayer::songInfoControls());
    registry.addPart("SongInfoText", music::SongListPlayer::scrollingTextControls());
    registry.addPart("LinerNotes", music::AlbumPlayerPanel::linerNotesControls());
}

} // namespace app
