/*
 * Gets an album ready for the looping player: the opening frame reads the identity the play panel
 * published, fetches the album's track feed with it, loads the rows and the first song into the
 * player's core and moves to the playing frame. After that the player calls back, for a restart
 * and for a row taken. `thepath` ties both halves together, since frameRestart() builds its
 * address from it.
 */
#include "music/AlbumTrackPlayer.h"

#include "identity/SharedValues.h"
#include "music/MediaAddresses.h"
#include "music/MusicFeeds.h"
#include "music/SongFeed.h"
#include "net/ServiceClient.h"

namespace music {

AlbumTrackPlayer::AlbumTrackPlayer()
    : m_player(*this, kPauseLookFrame,
               {
                   .restartFrame = [this] { frameRestart(); },
                   .rowTaken = [this](const SongEntry& row) { setText("status_txt", row.label); },
               },
               "volume/albumTrackPlayer") {
    onFrame(1, [this] { frameOpen(); });
}

std::vector<stage::ControlRequirement> AlbumTrackPlayer::requiredControls() {
    using stage::ControlKind;
    constexpr stage::FrameRange kAllFrames{1, 3};
    return stage::joinRequirements({
        LoopingPlayer::requiredControls(kAllFrames),
        {
            {"status_txt", ControlKind::Text, kAllFrames},
            {"art_alb", ControlKind::Text, kAllFrames},
            {"art_nam", ControlKind::Text, kAllFrames},
            {"art_id", ControlKind::Value, kAllFrames},
            {"thepath", ControlKind::Value, kAllFrames},
        },
    });
}

void AlbumTrackPlayer::frameOpen() {
    stop();
    m_player.open();
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_alb", values->get(identity::keys::GlobalUsername_A));
        setText("art_nam", values->get(identity::keys::GlobalUsername2_A));
        setText("art_id", values->get(identity::keys::GlobalUsername3_A));
    }
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("AlbumTrackPlayer: no service client; the player stays silent");
        return;
    }
    client->fetch(
        feeds::albumTracks(client->hosts(), textOf("art_id"), textOf("art_alb"), platform().clock.nowMs()),
        whileShowing(), [this](const std::string& body) { feedArrived(body); });
}

void AlbumTrackPlayer::feedArrived(const std::string& body) {
    const auto feed = SongFeed::parse(body);
    if (!feed) {
        log("AlbumTrackPlayer: the album track feed is not XML");
        return;
    }
    // An album without tracks stays on the opening frame.
    if (feed->empty()) {
        return;
    }
    const std::string title = feed->firstValue("songTitle");
    // Only the first song's path is kept and serves the whole album; later addresses differ from
    // this one by the title.
    setText("thepath", feed->firstValue("songPath"));
    m_player.core().setTrackToPlay(title);
    if (auto* client = provided<net::ServiceClient>()) {
        m_player.core().setSongAddress(media::albumTrack(client->hosts(), textOf("thepath"), title));
    }
    // The label counts from 1, the row index below from 0; both mean the first song.
    setText("status_txt", rowLabel(1, title, feed->firstValue("songArtist")));
    m_player.core().setRows(feed->albumTrackRows());
    m_player.core().selectRow(0);
    // Comes last, once address, rows and selection are in place for the playing frame.
    gotoAndStop(LoopingPlayer::kPlayingLabel);
}

void AlbumTrackPlayer::frameRestart() {
    if (auto* client = provided<net::ServiceClient>()) {
        // Asks the core for the track to play now, which need no longer be the first.
        m_player.core().setSongAddress(
            media::albumTrack(client->hosts(), textOf("thepath"), m_player.core().trackToPlay()));
    }
}

} // namespace music
