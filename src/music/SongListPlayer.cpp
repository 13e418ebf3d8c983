/*
 * Runs the album song list as a timeline of four frames, with PlayerCore doing the playing and
 * calling back through hooks. The opening frame copies the shared album values into text fields,
 * builds the feed request from those fields and hands the parsed rows to the player. Taking a row
 * stores its notes and path, which the restart frame turns into a song address before the playing
 * frame starts the sound. That order matters: the address depends on the stored path, and the
 * start depends on the address. Going back stops the sound and clears the selection.
 */
#include "music/SongListPlayer.h"

#include "identity/SharedValues.h"
#include "music/MediaAddresses.h"
#include "music/MusicFeeds.h"
#include "music/PlayReport.h"
#include "music/SongFeed.h"
#include "net/ServiceClient.h"

#include <cmath>

namespace music {
namespace {

constexpr const char* kList = "list";
constexpr const char* kPlaying = "playing";

// Accepts a null object, and leaves one alone that already has the size, so repeated meter
// refreshes with the same rounded values set nothing.
void resize(stage::DisplayObject* object, double width, double height) {
    if (object && (object->width() != width || object->height() != height)) {
        object->setSize(width, height);
    }
}

} // namespace

// The frame handlers and hooks capture this, so they call into the object that owns m_player.
// frameRestart is registered twice, as the handler of the restart label and as the player's
// restartFrame hook, and therefore has to work when called from either.
SongListPlayer::SongListPlayer() : m_player(*this, kPauseLookFrame), m_balance(*this) {
    onFrame(1, [this] { frameOpen(); });
    onFrame(kList, [this] { frameList(); });
    onFrame(PlayerCore::kRestartLabel, [this] { frameRestart(); });
    onFrame(kPlaying, [this] { framePlaying(); });
    m_player.setHooks({
        .restartFrame = [this] { frameRestart(); },
        // The song list stops at the end of a song; the play button keeps its pause look until pressed.
        .songEnded = {},
        .rowTaken = [this](const SongEntry& row) { takeRow(row); },
        .refresh = [this](platform::Sound* sound) { refreshParts(sound); },
        .tagsRead = [this](const platform::SoundTags&) { showTitle(); },
    });
}

// The controls marked {1, 4} are needed from frameOpen on. Those marked {3, 4} belong to the
// restart and playing frames; bio_txt, liks and back_btn, for example, are first used in
// frameRestart.
std::vector<stage::ControlRequirement> SongListPlayer::requiredControls() {
    using stage::ControlKind;
    std::vector<stage::ControlRequirement> needs = {
        {"list", ControlKind::List, {1, 4}},
        {"art_alb", ControlKind::Text, {1, 4}},
        {"art_nam", ControlKind::Value, {1, 4}},
        {"art_id", ControlKind::Value, {1, 4}},
        {"playBtn", ControlKind::Clip, {3, 4}},
        {"displayTime", ControlKind::Text, {3, 4}},
        {"displayFullTime", ControlKind::Text, {3, 4}},
        {"trackScrubber", ControlKind::Clip, {3, 4}},
        {"panSlider", ControlKind::Clip, {3, 4}},
        {"bio_txt", ControlKind::Text, {3, 4}},
        {"liks", ControlKind::Text, {3, 4}},
        {"songInfoClip", ControlKind::Clip, {3, 4}},
        {"back_btn", ControlKind::Button, {3, 4}},
    };
    for (const char* part : {"spkr1", "spkr2", "bars1", "bars2", "maskEQ1", "maskEQ2"}) {
        needs.push_back({part, ControlKind::Shape, {3, 4}});
    }
    return needs;
}

// These are the labels the constructor attaches handlers to, so a label renamed in one place must
// be renamed in the other.
std::vector<std::string> SongListPlayer::requiredLabels() {
    return {kList, PlayerCore::kRestartLabel, kPlaying};
}

std::vector<stage::ControlRequirement> SongListPlayer::songInfoControls() {
    return {{"scrollingText", stage::ControlKind::Clip, {1, 1}}};
}

std::vector<stage::ControlRequirement> SongListPlayer::scrollingTextControls() {
    return {{"songInfo_txt", stage::ControlKind::Text, {1, 1}}};
}

void SongListPlayer::frameOpen() {
    stop();
    m_player.open();
    // The fields must be filled before the fetch below, which reads art_id and art_alb back from
    // the stage. Without shared values the request uses whatever text the fields already hold.
    if (auto* values = provided<identity::SharedValues>()) {
        setText("art_alb", values->get(identity::keys::GlobalUsername));
        setText("art_nam", values->get(identity::keys::GlobalUsername2));
        setText("art_id", values->get(identity::keys::GlobalUsername3));
    }
    m_player.listenToList();
    auto* client = provided<net::ServiceClient>();
    if (!client) {
        log("SongListPlayer: no service client; the song list stays empty");
        return;
    }
    client->fetch(
        feeds::albumSongList(client->hosts(), textOf("art_id"), textOf("art_alb"), platform().clock.nowMs()),
        whileShowing(), [this](const std::string& body) { feedArrived(body); });
}

// A body that fails to parse leaves the player's rows as they were, while valid XML without songs
// replaces them with an empty list.
void SongListPlayer::feedArrived(const std::string& body) {
    const auto feed = SongFeed::parse(body);
    if (!feed) {
        log("SongListPlayer: the song list feed is not XML");
        return;
    }
    // Nothing is selected and nothing plays until the fan taps a row.
    m_player.setRows(feed->albumSongListRows());
}

void SongListPlayer::frameList() {
    stop();
    m_player.listenToList();
}

// Notes and path are copied into members because frameRestart needs them later, when the row
// itself is no longer at hand. This must run before frameRestart, or the address would be built
// from the previous row's path.
void SongListPlayer::takeRow(const SongEntry& row) {
    m_bio = row.Bio;
    m_path = row.Path;
    if (auto* values = provided<identity::SharedValues>()) {
        values->set(identity::keys::Global_SONG, row.songString);
    }
}

// Does not stop the timeline, which lets it run on to the playing frame. Without a service client
// the address and likes stay unchanged, but the notes and the back button are still set up.
void SongListPlayer::frameRestart() {
    auto* client = provided<net::ServiceClient>();
    if (client) {
        m_player.setSongAddress(media::albumSong(client->hosts(), m_path, m_player.trackToPlay()));
        PlayReport::sendAlbum(*client, textOf("art_id"), m_player.trackToPlay(), whileAlive(),
                              [this](const std::string& likes) { setText("liks", likes); });
    }
    setText("bio_txt", m_bio);
    onClick("back_btn", [this] { backToList(); });
    m_player.listenToList();
}

// Holds the timeline here while the song plays. startSong relies on the address that frameRestart
// has set.
void SongListPlayer::framePlaying() {
    stop();
    m_player.startSong();
    m_player.listen();
    m_balance.setUp();
    onClick("back_btn", [this] { backToList(); });
    m_media.attachToSession();
}

// Row indexes start at 0, so with 5 rows the index 5 lies just past the last one and selects none.
// Sound is stopped before the jump, since frameList itself does not stop it.
void SongListPlayer::backToList() {
    m_player.stopSound();
    platform().sound.stopAllSound();
    // Back on the list nothing is selected, so the song just stopped can be chosen again.
    m_player.selectRow(m_player.rowCount());
    gotoAndStop(kList);
}

// The text sits two clips deep, and if either clip is absent nothing is shown. The title comes
// from the chosen track, not from the tags whose arrival triggers this.
void SongListPlayer::showTitle() {
    if (stage::Clip* info = clip("songInfoClip")) {
        if (stage::Clip* scrolling = info->clip("scrollingText")) {
            scrolling->setText("songInfo_txt", m_player.trackToPlay());
        }
    }
}

// With no sound the peaks count as 0, which brings the meters to rest. Volume is fixed at 1
// because this player has no volume slider, and the pan is read again on each refresh so that a
// moved balance knob takes effect.
void SongListPlayer::refreshParts(platform::Sound* sound) {
    showMeters(sound ? sound->peakLeft() : 0, sound ? sound->peakRight() : 0);
    if (sound) {
        sound->setVolume(1);
        sound->setPan(m_balance.pan());
    }
}

// A peak of 0.5 gives a speaker of 60 + 4 = 64 and a bar mask of 14, rounded from 13.5. At 0 the
// speaker is 60 and the mask is closed. The masks change in width alone and keep their height.
void SongListPlayer::showMeters(double left, double right) {
    const double leftSpeaker = kSpeakerSize + std::round(kSpeakerGrowth * left);
    const double rightSpeaker = kSpeakerSize + std::round(kSpeakerGrowth * right);
    resize(child("spkr1"), leftSpeaker, leftSpeaker);
    resize(child("spkr2"), rightSpeaker, rightSpeaker);
    for (auto [name, peak] : {std::pair{"maskEQ1", left}, std::pair{"maskEQ2", right}}) {
        if (stage::DisplayObject* mask = child(name)) {
            resize(mask, std::round(kBarsWidth * peak), mask->height());
        }
    }
}

} // namespace music
