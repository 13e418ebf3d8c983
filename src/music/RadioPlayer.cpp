#include "music/RadioPlayer.h"

#include "identity/SharedValues.h"
#include "music/LevelMeters.h"
#include "music/MediaAddresses.h"
#include "music/MusicFeeds.h"
#include "music/PlayReport.h"
#include "music/SongFeed.h"
#include "net/ServiceClient.h"

namespace music {
namespace {

constexpr const char* kPlaying = "playing";

} // namespace

RadioPlayer::RadioPlayer() : m_player(*this, "pause"), m_volume(*this) {
    onFrame(1, [this] { frameOpen(); });
    onFrame(PlayerCore::kRestartLabel, [this] { frameRestart(); });
    onFrame(kPlaying, [this] { framePlaying(); });
    m_player.setHooks({
        .restartFrame = [this] { frameRestart(); },
        // The radio plays its list through again and again.
        .songEnded = [this] { m_player.goNext(); },
        .rowTaken = [this](const SongEntry& row) { showRow(row); },
        .refresh = [this](platform::Sound* sound) { refreshParts(sound); },
        .tagsRead = {},
    });
}

std::vector<stage::ControlRequirement> RadioPlayer::requiredControls() {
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
        {"art_nam", ControlKind::Text, {1, 3}},
        {"songN", ControlKind::Value, {1, 3}},
        {"songID", ControlKind::Value, {1, 3}},
        {"id_artist", ControlKind::Value, {1, 3}},
        {"streamID", ControlKind::Value, {1, 3}},
        {"songInfoClip", ControlKind::Clip, {1, 3}},
    };
    for (const char* meter :
         {"eqBarLeft1", "eqBarLeft2", "eqBarLeft3", "eqBarRight1", "eqBarRight2", "eqBarRight3"}) {
        needs.push_back({meter, ControlKind::Clip, {1, 3}});
    }
    return needs;
}

std::vector<std::string> RadioPlayer::requiredLabels() {
    return {PlayerCore::kRestartLabel, kPlaying};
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
    m_volume.setUp();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("RadioPlayer: no service client; the radio stays silent");
        return;
    }
    client->fetch(feeds::radioSongs(client->hosts(), textOf("art_nam")), whileShowing(),
                  [this](const std::string& body) { feedArrived(body); });
}

void RadioPlayer::feedArrived(const std::string& body) {
    const auto feed = SongFeed::parse(body);
    if (!feed) {
        log("RadioPlayer: the radio feed is not XML");
        return;
    }
    if (feed->empty()) {
        return;
    }
    showFirstSong(*feed);
    m_player.setRows(feed->radioRows());
    m_player.selectRow(0);
    gotoAndStop(kPlaying);
}

void RadioPlayer::showFirstSong(const SongFeed& feed) {
    const std::string title = feed.firstValue("songTitle");
    const std::string artist = feed.firstValue("songArtist");
    m_artistId = feed.firstValue("songArtistID");
    m_player.setTrackToPlay(title);
    auto* client = provided<net::ServiceClient>();
    if (client) {
        m_player.setSongAddress(media::radioSong(client->hosts(), title, m_artistId));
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
        PlayReport::sendRadio(*client, textOf("songN"), textOf("id_artist"));
    }
}

void RadioPlayer::frameRestart() {
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    m_player.setSongAddress(media::radioSong(client->hosts(), m_player.trackToPlay(), m_artistId));
    PlayReport::sendRadio(*client, m_player.trackToPlay(), m_artistId);
}

void RadioPlayer::framePlaying() {
    stop();
    m_player.startSong();
    m_player.listen();
    m_volume.setUp();
    m_player.listenToNextAndPrevious();
}

void RadioPlayer::showRow(const SongEntry& row) {
    m_artistId = row.SID;
    setText("status_txt", row.label);
}

void RadioPlayer::refreshParts(platform::Sound* sound) {
    LevelMeters::show(*this, sound ? sound->peakLeft() : 0, sound ? sound->peakRight() : 0);
    const double volume = m_volume.volume();
    if (sound) {
        sound->setVolume(volume);
    }
}

} // namespace music
