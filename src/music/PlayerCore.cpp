/*
 * Keeps the rows, the selected one and the current sound, and carries a song from choice to
 * playback. A list choice, Next or Previous stops the sound, takes the row's songString and sends
 * the owner to its restart frame; the owner then has startSong() play m_songAddress from
 * m_pausePositionMs. Scrubbing and seeking take the same road, changing only that position first.
 * A frame tick, subscribed with the first song, keeps the times and bars up to date.
 */
#include "music/PlayerCore.h"

#include "music/PlayerMath.h"
#include "net/ServiceClient.h"
#include "platform/stage/Clip.h"
#include "platform/stage/PressStop.h"

#include <algorithm>

namespace music {
namespace {

// A total of 0 bytes means the size is not known yet, so it counts as arriving. A failed sound
// does not.
bool stillArriving(const platform::Sound& sound) {
    return !sound.url().empty() && sound.phase() != platform::PlaybackPhase::Failed &&
           (sound.bytesTotal() == 0 || sound.bytesLoaded() != sound.bytesTotal());
}

// A failed sound is never reused, which is what makes startSong() load the same address afresh.
bool canPlayAgain(const platform::Sound& sound) {
    return !sound.url().empty() && sound.phase() != platform::PlaybackPhase::Failed;
}

// refresh() comes through here on every frame tick, so the field is written only when its text
// differs.
void setTextIfChanged(stage::TextField* text, const std::string& value) {
    if (text && text->text() != value) {
        text->setText(value);
    }
}

// The scrub and the bars measure in the length of the scrubber's range as its layout draws it.
double barLength(const stage::Clip& scrubber) {
    const stage::DisplayObject* range = scrubber.child("scrubberRect");
    return range ? range->width() : 0;
}

void setWidth(stage::DisplayObject* object, double width) {
    if (object) {
        object->setSize(width, object->height());
    }
}

} // namespace

PlayerCore::PlayerCore(stage::Clip& owner, std::string pauseLook)
    : m_owner(owner), m_pauseLook(std::move(pauseLook)) {}

PlayerCore::~PlayerCore() = default;

std::vector<stage::ControlRequirement> PlayerCore::requiredControls(stage::FrameRange frames) {
    using stage::ControlKind;
    return {
        {"list", ControlKind::List, frames},          {"playBtn", ControlKind::Clip, frames},
        {"nextBtn", ControlKind::Button, frames},     {"previousBtn", ControlKind::Button, frames},
        {"displayTime", ControlKind::Text, frames},   {"displayFullTime", ControlKind::Text, frames},
        {"trackScrubber", ControlKind::Clip, frames},
    };
}

std::vector<stage::ControlRequirement> PlayerCore::scrubberControls() {
    using stage::ControlKind;
    return {
        {"ghostKnob", ControlKind::Clip, {1, 1}},          {"scrubberRect", ControlKind::Shape, {1, 1}},
        {"positionBar", ControlKind::Shape, {1, 1}},       {"follower", ControlKind::Shape, {1, 1}},
        {"loadedProgressBar", ControlKind::Shape, {1, 1}},
    };
}

// The sound is stopped but kept, so startSong() can take it up again if the address is the same.
void PlayerCore::open() {
    stopSound();
    m_pausePositionMs = 0;
    m_dragging = false;
}

void PlayerCore::setRows(std::vector<SongEntry> rows) {
    m_rows = std::move(rows);
    // With nothing selected, Next goes to the first row and Previous to the last.
    m_selected = -1;
    if (auto* list = m_owner.find<stage::ListControl>("list")) {
        std::vector<stage::ListControl::Item> items;
        for (const SongEntry& row : m_rows) {
            items.push_back({row.label, row.songString});
        }
        list->setItems(std::move(items));
    }
}

const SongEntry* PlayerCore::selectedRow() const {
    return m_selected >= 0 && m_selected < static_cast<int>(m_rows.size()) ? &m_rows[m_selected] : nullptr;
}

// An index past the end clears the selection.
void PlayerCore::selectRow(std::size_t index) {
    m_selected = index < m_rows.size() ? static_cast<int>(index) : -1;
    if (auto* list = m_owner.find<stage::ListControl>("list")) {
        list->setSelectedIndex(m_selected);
        const int row = std::max(0, m_selected);
        // The list scrolls only when the row is out of view. With rows 3 to 7 showing, selecting 5
        // leaves the list alone, while selecting 8 makes row 8 the top one.
        if (row < list->firstVisibleRow() || row >= list->firstVisibleRow() + list->visibleRowCount()) {
            list->setFirstVisibleRow(row);
        }
    }
}

// The position is cleared so that a new song starts at its beginning and not where the last one
// was paused.
void PlayerCore::takeSelected() {
    if (const SongEntry* row = selectedRow()) {
        m_trackToPlay = row->songString;
    }
    m_pausePositionMs = 0;
}

void PlayerCore::startSong() {
    // The old sound is taken out first, and one of three things happens to it: it stays current if
    // its address is the one wanted, waits in m_leftBehind if it is still arriving, or is
    // released. There is one such place, so a newly left sound replaces the one before it.
    std::unique_ptr<platform::Sound> previous = std::move(m_sound);
    if (previous && previous->url() == m_songAddress && canPlayAgain(*previous)) {
        m_sound = std::move(previous);
    } else if (previous && stillArriving(*previous)) {
        m_leftBehind = std::move(previous);
    }
    previous.reset();
    // Going from a half-loaded song A to B and back to A finds A here and goes on with its load
    // instead of starting another.
    if (!m_sound && m_leftBehind && m_leftBehind->url() == m_songAddress && canPlayAgain(*m_leftBehind)) {
        m_sound = std::move(m_leftBehind);
    }
    if (!m_sound) {
        m_sound = m_owner.platform().sounds.createSound();
        m_sound->load(m_songAddress, kStartBufferMs);
    }
    // The handlers compare this pointer with m_sound, so a sound left behind cannot end, tag or
    // restart the song that has taken its place.
    platform::Sound* current = m_sound.get();
    platform::SoundEvents events;
    events.onEnd = m_owner.whileAlive().wrap([this, current] {
        if (m_sound.get() == current && m_hooks.songEnded) {
            m_hooks.songEnded();
        }
    });
    events.onTags = m_owner.whileAlive().wrap([this, current](const platform::SoundTags& tags) {
        if (m_sound.get() == current && m_hooks.tagsRead) {
            m_hooks.tagsRead(tags);
        }
    });
    events.onError = m_owner.whileAlive().wrap([this, current](const std::string& error) {
        m_owner.log("player: " + m_songAddress + ": " + error);
        if (m_sound.get() == current && current->failedUnanswered()) {
            playAgainWhenHostsBack();
        }
    });
    m_sound->setEvents(std::move(events));
    // The volume control applies before the first sample is heard.
    if (m_hooks.refresh) {
        m_hooks.refresh(m_sound.get());
    }
    // The sound is about to play, so an earlier pause no longer counts.
    m_pausedHere = false;
    m_sound->play(m_pausePositionMs);
    showPlayLook(true);

    if (stage::Clip* bar = scrubber()) {
        // scrubReleased() leaves the knob on show when it restarts the song; it is hidden here.
        if (auto* knob = bar->child("ghostKnob")) {
            knob->setVisible(false);
        }
    }
    // startSong() runs for each song and each seek, but one subscription is enough; a second would
    // refresh twice a frame.
    if (stage::Stage* stage = m_owner.stage(); stage && !m_frameTickRunning) {
        m_frameTick = stage->subscribeFrameTick(
            m_owner.whileAlive().wrap([this](const stage::FrameTime&) { refresh(); }));
        m_frameTickRunning = true;
    }
    refresh();
}

// The song the host did not answer for plays as soon as the hosts are back, from where it stood, unless the
// fan has moved on (another song, a pause) or the player has left the stage.
void PlayerCore::playAgainWhenHostsBack() {
    auto* client = m_owner.provided<net::ServiceClient>();
    if (!client) {
        return;
    }
    // The failed sound is still in m_sound at that point, so startSong() discards it and loads the
    // address anew from m_pausePositionMs.
    client->whenHostsBack(
        m_owner.whileAlive(),
        [this] {
            if (m_sound && m_sound->failedUnanswered() && m_owner.isOnStage()) {
                m_owner.log("player: the hosts are back, loading " + m_songAddress + " again");
                startSong();
            }
        },
        true);
}

void PlayerCore::listenToList() {
    if (auto* list = m_owner.find<stage::ListControl>("list")) {
        list->setOnSelect([this](int index) { chooseRow(index); });
    }
}

void PlayerCore::listen() {
    listenToList();
    if (stage::Clip* button = m_owner.clip("playBtn")) {
        button->setOnClick([this] { togglePlay(); });
        // The label is worked out when asked for, so it follows the state; the live check comes
        // first because isPlaying() reads this player.
        auto alive = m_owner.whileAlive();
        button->setFocusStop(std::make_unique<stage::PressStop>(
            *button, [this, alive] { return alive.isLive() && isPlaying() ? "Pause" : "Play"; },
            stage::PressStop::Space::Anywhere));
    }
    if (stage::Clip* bar = scrubber()) {
        bar->setOnPointerDown([this](stage::Point point) { scrubPressed(point); });
        bar->setOnPointerUp([this](stage::Point) { scrubReleased(); });
        bar->setFocusStop(std::make_unique<stage::SliderStop>(seekModel()));
    }
}

// Each callback that reads the player checks that the owner is alive and otherwise answers 0 or
// does nothing. The maximum is the loaded length, so it grows while the song arrives.
stage::SliderStop::Model PlayerCore::seekModel() {
    auto alive = m_owner.whileAlive();
    stage::SliderStop::Model model;
    model.label = "Position";
    model.step = kSeekStepMs;
    model.maximum = [this, alive] { return alive.isLive() && m_sound ? double(m_sound->loadedMs()) : 0.0; };
    model.value = [this, alive] { return alive.isLive() ? double(positionMs()) : 0.0; };
    model.setValue = [this, alive](double ms) {
        if (alive.isLive()) {
            seekTo(static_cast<int>(ms));
        }
    };
    model.spoken = [](double ms) { return player_math::playTime(static_cast<int>(ms)); };
    model.readerUnit = 1000;
    return model;
}

// While paused, the place to resume from is the answer, not the sound's own position, which a stop
// may have rewound.
std::int32_t PlayerCore::positionMs() const {
    return isPlaying() && m_sound ? m_sound->positionMs() : m_pausePositionMs;
}

void PlayerCore::listenToNextAndPrevious() {
    m_owner.onClick("nextBtn", [this] { goNext(); });
    m_owner.onClick("previousBtn", [this] { goPrevious(); });
}

void PlayerCore::chooseRow(int index) {
    // Choosing the row already selected does nothing, so it does not start the song over.
    if (index == m_selected || index < 0 || index >= static_cast<int>(m_rows.size())) {
        return;
    }
    stopSound();
    m_selected = index;
    takeSelected();
    playTakenRow();
}

bool PlayerCore::isPlaying() const {
    if (!m_sound) {
        return false;
    }
    // The core asks its sound to play as soon as it has it, so only a stop leaves it Paused (or Idle, when it
    // had nothing to play yet). A song that ended or failed still counts: play/pause then first pauses (a
    // failed one it asks for again), and the scrubber restarts it.
    const platform::PlaybackPhase phase = m_sound->phase();
    return phase != platform::PlaybackPhase::Paused && phase != platform::PlaybackPhase::Idle;
}

void PlayerCore::togglePlay() {
    if (!m_sound) {
        return;
    }
    if (m_sound->phase() == platform::PlaybackPhase::Failed) {
        // The song did not arrive: play/pause asks for it again rather than pausing nothing.
        startSong();
    } else if (isPlaying()) {
        // The position is read before the stop, as it is where the next press resumes.
        m_pausePositionMs = m_sound->positionMs();
        m_pausedHere = true;
        m_sound->stop();
        showPlayLook(false);
    } else {
        // Where the core paused, its pause position holds (a stop from the desktop rewinds it); where the
        // app-wide switch stopped the sound, the sound's own position is where to go on.
        if (!m_pausedHere && m_sound->phase() == platform::PlaybackPhase::Paused) {
            m_pausePositionMs = m_sound->positionMs();
        }
        m_pausedHere = false;
        m_sound->play(m_pausePositionMs);
        showPlayLook(true);
    }
}

// Both ways do the restart frame's work and let the timeline run on. When the clip already stands
// on that frame, the hook is called directly, so it has to do the same as the frame.
void PlayerCore::restart() {
    if (m_owner.currentLabel() == kRestartLabel) {
        if (m_hooks.restartFrame) {
            m_hooks.restartFrame();
        }
        m_owner.play();
        return;
    }
    m_owner.gotoAndPlay(kRestartLabel);
}

// The rowTaken hook runs before the restart, so the owner knows the row by the time its restart
// frame builds the address.
void PlayerCore::playTakenRow() {
    if (const SongEntry* row = selectedRow(); row && m_hooks.rowTaken) {
        m_hooks.rowTaken(*row);
    }
    restart();
}

void PlayerCore::goNext() {
    if (selectNext()) {
        playTakenRow();
    }
}

void PlayerCore::goPrevious() {
    if (selectPrevious()) {
        playTakenRow();
    }
}

bool PlayerCore::selectNext() {
    if (m_rows.empty()) {
        return false;
    }
    stopSound();
    const int count = static_cast<int>(m_rows.size());
    // The step goes by songNum, which counts from 1 and so equals the index of the row after it.
    // With 5 rows, songNum 3 leads to index 3, the fourth row, and songNum 5 wraps to index 0.
    const int k = selectedRow() ? static_cast<int>(selectedRow()->songNum) : 0;
    selectRow(k >= count ? 0 : static_cast<std::size_t>(k));
    takeSelected();
    return true;
}

bool PlayerCore::selectPrevious() {
    if (m_rows.empty()) {
        return false;
    }
    // Unlike selectNext(), this closes a song that is still arriving and lets it go, so it is not
    // kept as m_leftBehind.
    if (m_sound && stillArriving(*m_sound)) {
        m_sound->close();
        m_sound.reset();
    } else {
        stopSound();
    }
    const int count = static_cast<int>(m_rows.size());
    const int k = selectedRow() ? static_cast<int>(selectedRow()->songNum) : 1;
    // songNum 4 leads to index 2, the third row; songNum 1 wraps to the last.
    selectRow(k <= 1 ? static_cast<std::size_t>(count - 1) : static_cast<std::size_t>(k - 2));
    takeSelected();
    return true;
}

void PlayerCore::stopSound() {
    if (m_sound) {
        m_sound->stop();
    }
}

stage::Clip* PlayerCore::scrubber() {
    return m_scrubber.in(m_owner);
}

void PlayerCore::scrubPressed(stage::Point point) {
    stage::Clip* bar = scrubber();
    if (!bar) {
        return;
    }
    stage::DisplayObject* knob = bar->child("ghostKnob");
    stage::DisplayObject* rect = bar->child("scrubberRect");
    if (!knob || !rect) {
        return;
    }
    const double rangeWidth = rect->width();
    const double y = knob->y();
    // The pointer's x is made relative to the bar and held within the range, so the knob starts on
    // the track wherever the press fell.
    const double x = std::clamp(point.x - bar->globalPosition().x, 0.0, rangeWidth);
    knob->setVisible(true);
    knob->setPosition(x, y);
    knob->startDrag({0, y, rangeWidth, 0});
    // Set last, so a press that found no knob or range does not count as a drag.
    m_dragging = true;
}

void PlayerCore::scrubReleased() {
    stage::Clip* bar = scrubber();
    stage::DisplayObject* knob = bar ? bar->child("ghostKnob") : nullptr;
    if (knob) {
        knob->stopDrag();
    }
    // Only a drag on a playing song seeks. In a paused one the knob is hidden again and the pause
    // position stays.
    if (isPlaying() && m_dragging && knob) {
        m_dragging = false;
        // Worked out before the stop and the restart, because startSong() plays from this value.
        m_pausePositionMs =
            player_math::scrubStartMs(knob->x(), m_sound ? m_sound->loadedMs() : 0, barLength(*bar));
        stopSound();
        restart();
        return;
    }
    m_dragging = false;
    if (knob) {
        knob->setVisible(false);
    }
}

void PlayerCore::seekTo(int positionMs) {
    if (!isPlaying() || !m_sound) {
        return;
    }
    // With 60000 ms loaded, a seek to 75000 goes to 60000. The inner max keeps the upper bound
    // from being negative.
    m_pausePositionMs = std::clamp(positionMs, 0, std::max(0, m_sound->loadedMs()));
    stopSound();
    restart();
}

// The button shows what a press will do: the pause look while the song plays, "play" while it is
// stopped.
void PlayerCore::showPlayLook(bool pause) {
    if (stage::Clip* button = m_owner.clip("playBtn")) {
        button->gotoAndStop(pause ? m_pauseLook : std::string("play"));
    }
}

// Without a sound the times and bars go to 0. The hook is still called, with null, so the owner's
// parts can go to rest as well.
void PlayerCore::refresh() {
    if (!m_owner.isOnStage()) {
        return;
    }
    const platform::Sound* sound = m_sound.get();
    const int loadedMs = sound ? sound->loadedMs() : 0;
    const int positionMs = sound ? sound->positionMs() : 0;
    // The full time is the loaded length, so it can grow while the song arrives.
    setTextIfChanged(m_fullTime.in(m_owner), player_math::playTime(loadedMs));
    setTextIfChanged(m_time.in(m_owner), player_math::playTime(positionMs));
    if (stage::Clip* bar = scrubber()) {
        stage::DisplayObject* range = m_scrubberRect.in(*bar);
        const auto widths =
            player_math::barWidths(positionMs, loadedMs, sound ? sound->bytesLoaded() : 0,
                                   sound ? sound->bytesTotal() : 0, range ? range->width() : 0);
        setWidth(m_positionBar.in(*bar), widths.position);
        setWidth(m_loadedBar.in(*bar), widths.loaded);
        if (auto* follower = m_follower.in(*bar)) {
            follower->setPosition(widths.position, follower->y());
        }
    }
    if (m_hooks.refresh) {
        m_hooks.refresh(m_sound.get());
    }
}

} // namespace music
