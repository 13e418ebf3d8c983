/*
 * Plays the radio feed through the shared looping player, supplying the song addresses, the play
 * reports and the texts. The first song takes its own path: the feed's reply fills in its title,
 * address and texts, reports it and jumps straight to the playing frame. Later songs go through
 * the core, which hands over the taken row and then runs the restart frame. Both paths rely on
 * m_artistId matching the core's track to play, because the address and the report are built from
 * that pair.
 */
#include "music/RadioPlayer.h"

#include "identity/SharedValues.h"
#include "music/MediaAddresses.h"
#include "music/MusicFeeds.h"
#include "music/PlayReport.h"
#include "music/SongFeed.h"
#include "net/ServiceClient.h"

namespace music {

RadioPlayer::RadioPlayer()
    : m_player(*this, 2,
               {
                   .restartFrame = [this] { frameRestart(); },
                   .rowTaken = [this](const SongEntry& row) { showRow(row); },
               },
               "volume/radio") {
    onFrame(1, [this] { frameOpen(); });
}

std::vector<stage::ControlRequirement> RadioPlayer::requiredControls() {
    using stage::ControlKind;
    // Required on every frame because the feed's reply fills these controls while frame 1 is
    // showing, and showRow() writes the status text later on.
    constexpr stage::FrameRange kAllFrames{1, 3};
    return stage::joinRequirements({
        LoopingPlayer::requiredControls(kAllFrames),
        {
            {"status_txt", ControlKind::Text, kAllFrames},
            {"art_nam", ControlKind::Text, kAllFrames},
            {"songN", ControlKind::Value, kAllFrames},
            {"songID", ControlKind::Value, kAllFrames},
            {"id_artist", ControlKind::Value, kAllFrames},
            {"streamID", ControlKind::Value, kAllFrames},
            {"songInfoClip", ControlKind::Clip, kAllFrames},
        },
    });
}

std::vector<stage::ControlRequirement> RadioPlayer::songInfoControls() {
    return {{"scrollingText", stage::ControlKind::Clip, {1, 1}}};
}

std::vector<stage::ControlRequirement> RadioPlayer::creditControls() {
    using stage::ControlKind;
    return {{"feat", ControlKind::Text, {1, 1}},
            {"prod", ControlKind::Text, {1, 1}},
            {"lab", ControlKind::Text, {1, 1}}};
}

void RadioPlayer::frameOpen() {
    stop();
    m_player.open();
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_nam", values->get(identity::keys::GlobalUsername2_A));
    }
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("RadioPlayer: no service client; the radio stays silent");
        return;
    }
    // The name is read back from art_nam, so the text has to be set before this; without shared
    // values, whatever the control already holds is used.
    client->fetch(feeds::radioSongs(client->hosts(), textOf("art_nam")), whileShowing(),
                  [this](const std::string& body) { feedArrived(body); });
}

void RadioPlayer::feedArrived(const std::string& body) {
    const auto feed = SongFeed::parse(body);
    if (!feed) {
        log("RadioPlayer: the radio feed is not XML");
        return;
    }
    // With no songs the clip stays on frame 1, as it does after a failed parse, and the player
    // never reaches the frame that starts a sound.
    if (feed->empty()) {
        return;
    }
    // The address must be set before the jump below, since the playing frame starts the song from
    // it and the restart frame is skipped. selectRow() does not call rowTaken, so showRow() does
    // not run for this row and the texts must come from here.
    showFirstSong(*feed);
    m_player.core().setRows(feed->radioRows());
    m_player.core().selectRow(0);
    gotoAndStop(LoopingPlayer::kPlayingLabel);
}

void RadioPlayer::showFirstSong(const SongFeed& feed) {
    const std::string title = feed.firstValue("songTitle");
    const std::string artist = feed.firstValue("songArtist");
    m_artistId = feed.firstValue("songArtistID");
    m_player.core().setTrackToPlay(title);
    auto* client = provided<net::ServiceClient>();
    if (client) {
        // The artist id is part of the address, which is why m_artistId is filled before this
        // call.
        m_player.core().setSongAddress(media::radioSong(client->hosts(), title, m_artistId));
    }
    setText("status_txt", title + " - " + artist);
    setText("id_artist", m_artistId);
    setText("songN", title);
    setText("songID", feed.firstValue("songID"));
    setText("streamID", feed.firstValue("songStremID"));
    if (stage::Clip* info = clip("songInfoClip")) {
        if (stage::Clip* credits = info->clip("scrollingText")) {
            credits->setText("prod", feed.firstValue("songProd"));
            credits->setText("lab", feed.firstValue("songLab"));
            credits->setText("feat", feed.firstValue("songFeat"));
        }
    }
    if (client) {
        // Reads the title and artist id back from the controls, so it has to follow the setText()
        // calls above.
        PlayReport::sendRadio(*client, textOf("songN"), textOf("id_artist"));
    }
}

// Uses the core's title and m_artistId instead of songN and id_artist, which showRow() leaves at
// the first song's values. A seek also passes through here, with the title and id unchanged.
void RadioPlayer::frameRestart() {
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    m_player.core().setSongAddress(
        media::radioSong(client->hosts(), m_player.core().trackToPlay(), m_artistId));
    PlayReport::sendRadio(*client, m_player.core().trackToPlay(), m_artistId);
}

void RadioPlayer::showRow(const SongEntry& row) {
    // The core calls this before it restarts, so frameRestart() already finds the new row's artist
    // id. Were it left at the previous row's, the new title would be paired with the wrong artist
    // in both address and report.
    m_artistId = row.SID;
    setText("status_txt", row.label);
}

} // namespace music
