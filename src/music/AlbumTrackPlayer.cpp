#include "music/AlbumTrackPlayer.h"

#include "identity/SharedValues.h"
#include "music/MediaAddresses.h"
#include "music/MusicFeeds.h"
#include "music/SongFeed.h"
#include "net/ServiceClient.h"

namespace music {
namespace {

constexpr const char* kPlaying = "playing";

} // namespace

AlbumTrackPlayer::AlbumTrackPlayer() : m_player(*this, kPauseLookFrame), m_parts(*this) {
    onFrame(1, [this] { frameOpen(); });
    onFrame(PlayerCore::kRestartLabel, [this] { frameRestart(); });
    onFrame(kPlaying, [this] { framePlaying(); });
    m_player.setHooks({
        .restartFrame = [this] { frameRestart(); },
        // The album plays through and goes on to the first track after the last.
        .songEnded = [this] { m_player.goNext(); },
        .rowTaken = [this](const SongEntry& row) { setText("status_txt", row.label); },
        .refresh = [this](platform::Sound* sound) { m_parts.refresh(sound); },
        .tagsRead = {},
    });
}

std::vector<stage::ControlRequirement> AlbumTrackPlayer::requiredControls() {
    using stage::ControlKind;
    constexpr stage::FrameRange kAllFrames{1, 3};
    std::vector<stage::ControlRequirement> needs = {
        {"status_txt", ControlKind::Text, kAllFrames}, {"art_alb", ControlKind::Text, kAllFrames},
        {"art_nam", ControlKind::Text, kAllFrames},    {"art_id", ControlKind::Value, kAllFrames},
        {"thepath", ControlKind::Value, kAllFrames},
    };
    const auto shared = {PlayerCore::requiredControls(kAllFrames),
                         MetersAndVolume::requiredControls(kAllFrames)};
    for (const auto& part : shared) {
        needs.insert(needs.end(), part.begin(), part.end());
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
    m_parts.setUp();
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
    m_parts.setUp();
    m_player.listenToNextAndPrevious();
}

} // namespace music
