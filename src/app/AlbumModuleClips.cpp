#include "app/AlbumApp.h"
#include "community/SongLikePanel.h"
#include "community/SongSharePanel.h"
#include "content/AlbumPhotosScreen.h"
#include "music/AlbumPlayerPanel.h"
#include "music/AlbumTrackPlayer.h"
#include "music/BalanceSlider.h"
#include "music/PlayerCore.h"
#include "music/SongListPlayer.h"
#include "music/VolumeSlider.h"

namespace app {
namespace {

// A clip of the layout alone whose parts the code of the clip holding it looks up.
void addPart(stage::ClipRegistry& registry, const std::string& className,
             std::vector<stage::ControlRequirement> requirements) {
    registry.add(
        className, [] { return std::make_shared<stage::Clip>(); }, std::move(requirements));
}

} // namespace

// The album app's players and what sits beside them: the song list with its like and share panels, and the
// player panel with its track player, liner notes and photos.
void registerAlbumPlayerClips(stage::ClipRegistry& registry) {
    registry.add<music::SongListPlayer>("SongListPlayer");
    registry.add<music::AlbumTrackPlayer>("AlbumTrackPlayer");
    registry.add<music::AlbumPlayerPanel>("AlbumPlayerPanel");
    registry.add<content::AlbumPhotosScreen>("AlbumPhotosScreen");
    registry.add<community::SongLikePanel>("SongLikePanel");
    registry.add<community::SongSharePanel>("SongSharePanel");
    addPart(registry, "TrackScrubber", music::PlayerCore::scrubberControls());
    addPart(registry, "VolumeControl", music::VolumeSlider::sliderControls());
    addPart(registry, "PanSlider", music::BalanceSlider::sliderControls());
    addPart(registry, "SongInfoClip", music::SongListPlayer::songInfoControls());
    addPart(registry, "SongInfoText", music::SongListPlayer::scrollingTextControls());
    addPart(registry, "LinerNotes", music::AlbumPlayerPanel::linerNotesControls());
}

} // namespace app
