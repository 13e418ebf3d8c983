#include "music/AlbumTrackPlayer.h"

#include "identity/SharedValues.h"
#include "music/LevelMeters.h"
#include "music/MediaAddresses.h"
#include "music/MusicFeeds.h"
#include "music/SongFeed.h"
#include "net/ServiceClient.h"

namespace music {
namespace {

constexpr const char* kPlaying = "playing";

} // namespace

AlbumTrackPlayer::AlbumTrackPlayer() : m_player(*this, "pause"), m_volume(*this) {
    onFrame(1, [this] { frameOpen(); });
    onFrame(PlayerCore::kRestartLabel, [this] { frameRestart(); });
    onFrame(kPlaying, [this] { framePlaying(); });
    m_player.setHooks({
        .restartFrame = [this] { frameRestart(); },
        // The album plays through and goes on to the first track after the last.
        .songEnded = [this] { m_player.goNext(); },
        .rowTaken = [this](const SongEntry& row) { setText("status_txt", row.label); },
        .refresh = [this](platform::Sound* sound) { refreshParts(sound); },
        .tagsRead = {},
    });
}

std::vector<stage::ControlRequirement> AlbumTrackPlayer::requiredControls() {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> needs = {
        {"list", ControlKind::List, {1, 3}},
        {"playBtn", ControlKind::Clip, {1, 3}},
        {"nextBtn", ControlKind::Button, {1, 3}},
        {"previousBtn", ControlKind::Button, {1, 3}},
        {"status_txt", ControlKind::Text, {1, 3}},
        {"displayTime", ControlKind::Text, {1, 3}},
        {"displayFullTime", ControlKind::Text, {1, 3}},
        {"trackScrubber", ControlKind::Clip, {1, 3}},
        {"volumeSlider", ControlKind::Clip, {1, 3}},
        {"art_alb", ControlKind::Text, {1, 3}},
        {"art_nam", ControlKind::Text, {1, 3}},
        {"art_id", ControlKind::Value, {1, 3}},
        {"thepath", ControlKind::Value, {1, 3}},
    };
    for (const char* meter :
         {"eqBarLeft1", "eqBarLeft2", "eqBarLeft3", "eqBarRight1", "eqBarRight2", "eqBarRight3"}) {
        needs.push_back({meter, ControlKind::Clip, {1, 3}});
    }
    return needs;
}

std::vector<std::string> AlbumTrackPlayer::requiredLabels() {
    return {PlayerCore::kRestartLabel, kPlaying};
}

void AlbumTrackPlayer::frameOpen() {
    stop();
    m_player.open();
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_alb", values->get(identity::keys::GlobalUsername_A));
        setText("art_nam", values->get(identity::keys::GlobalUsername2_A));
        setText("art_id", values->get(identity::keys::GlobalUsername3_A));
    }
    m_volume.setUp();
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
    if (feed->empty()) {
        return;
    }
    const std::string title = feed->firstValue("songTitle");
    setText("thepath", feed->firstValue("songPath"));
    m_player.setTrackToPlay(title);
    if (auto* client = provided<net::ServiceClient>()) {
        m_player.setSongAddress(media::albumTrack(client->hosts(), textOf("thepath"), title));
    }
    setText("status_txt", rowLabel(1, title, feed->firstValue("songArtist")));
    m_player.setRows(feed->albumTrackRows());
    m_player.selectRow(0);
    gotoAndStop(kPlaying);
}

void AlbumTrackPlayer::frameRestart() {
    if (auto* client = provided<net::ServiceClient>()) {
        m_player.setSongAddress(
            media::albumTrack(client->hosts(), textOf("thepath"), m_player.trackToPlay()));
    }
}

void AlbumTrackPlayer::framePlaying() {
    stop();
    m_player.startSong();
    m_player.listen();
    m_volume.setUp();
    m_player.listenToNextAndPrevious();
}

void AlbumTrackPlayer::refreshParts(platform::Sound* sound) {
    LevelMeters::show(*this, sound ? sound->peakLeft() : 0, sound ? sound->peakRight() : 0);
    const double volume = m_volume.volume();
    if (sound) {
        sound->setVolume(volume);
    }
}

} // namespace music
