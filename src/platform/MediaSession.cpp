/*
 * Connects the open player to the desktop's media controls by polling. attach() starts a timer
 * whose look() takes a snapshot of the player, publishes the state if it differs from the last
 * one, and then checks the position for a jump. Requests travel the other way: each command finds
 * the current player, acts on it and looks again. The player is held weakly, and when it is gone
 * or inactive, release() stops the timer and publishes an empty state.
 */
#include "platform/MediaSession.h"

#include <algorithm>

namespace platform {
namespace {

constexpr std::int64_t kUsPerMs = 1000;

} // namespace

MediaSession::MediaSession(Clock& clock, MediaControls& controls, std::string trackPathPrefix)
    : m_clock(clock), m_controls(controls), m_trackPathPrefix(std::move(trackPathPrefix)) {
    m_controls.setCommands(commands());
    m_controls.publish(m_published);
}

MediaSession::~MediaSession() {
    m_clock.stopTimer(m_timer);
    m_controls.setCommands({});
}

MediaCommands MediaSession::commands() {
    // The commands hold only a weak handle, which expires with the session, so a copy that
    // outlives it does nothing.
    std::weak_ptr<MediaSession*> self = m_self;
    // Each request reaches the player that is open now, then the desktop hears at once what followed.
    auto onSource = [self](auto action) {
        return [self, action](auto... args) {
            if (auto session = self.lock()) {
                if (auto source = (*session)->current()) {
                    action(**session, *source, args...);
                    (*session)->look();
                }
            }
        };
    };
    MediaCommands commands;
    commands.play = onSource([](MediaSession&, MediaSource& source) { source.mediaPlay(); });
    commands.pause = onSource([](MediaSession&, MediaSource& source) { source.mediaPause(); });
    commands.playPause = onSource([](MediaSession&, MediaSource& source) {
        // A fresh snapshot decides, because m_published may be as old as the last look.
        if (source.mediaSnapshot().status == MediaStatus::Playing) {
            source.mediaPause();
        } else {
            source.mediaPlay();
        }
    });
    commands.stop = onSource([](MediaSession&, MediaSource& source) { source.mediaStop(); });
    commands.next = onSource([](MediaSession&, MediaSource& source) { source.mediaNext(); });
    commands.previous = onSource([](MediaSession&, MediaSource& source) { source.mediaPrevious(); });
    commands.seek = onSource(
        [](MediaSession& session, MediaSource&, std::int64_t offsetUs) { session.seekBy(offsetUs); });
    commands.setPosition = onSource([](MediaSession& session, MediaSource&, const std::string& trackId,
                                       std::int64_t positionUs) { session.seekTo(trackId, positionUs); });
    commands.setVolume =
        onSource([](MediaSession&, MediaSource& source, double volume) { source.mediaSetVolume(volume); });
    // Reading the position skips onSource: it must return a value, and it changes nothing that
    // would call for another look.
    commands.positionUs = [self]() -> std::int64_t {
        auto session = self.lock();
        return session ? (*session)->positionUs() : 0;
    };
    return commands;
}

void MediaSession::attach(std::weak_ptr<MediaSource> source) {
    m_source = std::move(source);
    // Attaching another player while one is followed reuses the running timer.
    if (m_timer == 0) {
        std::weak_ptr<MediaSession*> self = m_self;
        m_timer = m_clock.startRideAlongTimer(kLookRidesAlongAfterMs, kLookIntervalMs, [self] {
            if (auto session = self.lock()) {
                (*session)->look();
            }
        });
    }
    look();
}

std::shared_ptr<MediaSource> MediaSession::current() {
    return m_source.lock();
}

void MediaSession::release() {
    m_source.reset();
    m_clock.stopTimer(m_timer);
    m_timer = 0;
    m_songKey.clear();
    // The last volume is kept, as a default MediaState would tell the desktop that it had gone
    // back to 1.
    const double volume = m_published.volume;
    m_published = MediaState{};
    m_published.volume = volume;
    m_controls.publish(m_published);
}

void MediaSession::look() {
    auto source = current();
    if (!source) {
        // A nonzero timer means a player was being followed, so its loss is published once; later
        // looks find 0 and do nothing.
        if (m_timer != 0) {
            release();
        }
        return;
    }
    const MediaSnapshot snapshot = source->mediaSnapshot();
    if (!snapshot.active) {
        release();
        return;
    }
    // An empty key never counts as the same song, so m_trackSerial rises on each look without a
    // song. Nothing is published for that, because stateOf() then leaves the track id empty.
    const bool sameSong = !snapshot.songKey.empty() && snapshot.songKey == m_songKey;
    if (!sameSong) {
        m_songKey = snapshot.songKey;
        ++m_trackSerial;
    }
    const MediaState state = stateOf(snapshot);
    if (state != m_published) {
        m_published = state;
        m_controls.publish(m_published);
    }
    // This runs after publish(), so the desktop has the current track before it hears of a jump.
    // It also runs for a new song, to store the position the next look compares with.
    noticeJump(snapshot, sameSong);
}

MediaState MediaSession::stateOf(const MediaSnapshot& snapshot) {
    MediaState state;
    state.status = snapshot.status;
    state.canPlay = snapshot.canPlay;
    state.canPause = snapshot.canPause;
    state.canGoNext = snapshot.canGoNext;
    state.canGoPrevious = snapshot.canGoPrevious;
    state.canSeek = snapshot.canSeek;
    state.volume = snapshot.volume;
    if (!snapshot.songKey.empty()) {
        state.track.id = m_trackPathPrefix + "/" + std::to_string(m_trackSerial);
        state.track.title = snapshot.title;
        state.track.artist = snapshot.artist;
        state.track.album = snapshot.album;
        // kUsPerMs makes this a 64-bit product; an hour, 3,600,000 ms, is 3,600,000,000 us and
        // would overflow a 32-bit int.
        state.track.lengthUs = snapshot.lengthMs * kUsPerMs;
        state.track.artUrl = snapshot.artUrl;
    }
    return state;
}

void MediaSession::noticeJump(const MediaSnapshot& snapshot, bool sameSong) {
    const std::int64_t nowMs = m_clock.monotonicMs();
    const bool playing = snapshot.status == MediaStatus::Playing;
    const std::int64_t elapsedMs = playing ? nowMs - m_lastLookMs : 0;
    // Example: the last look saw 10,000 ms and 250 ms of playing have passed, so 10,250 is
    // expected. Above 11,250 or below 9,000 is a jump; anything between is normal progress. While
    // not playing, elapsed time counts as 0.
    const std::int64_t expectedMs = m_lastPositionMs + elapsedMs;
    // A stall while the sound buffers leaves it behind where it would be, which is no jump.
    const bool jumped = snapshot.positionMs > expectedMs + kJumpToleranceMs ||
                        snapshot.positionMs < m_lastPositionMs - kJumpToleranceMs;
    if (sameSong && jumped) {
        m_controls.seeked(snapshot.positionMs * kUsPerMs);
    }
    m_lastPositionMs = snapshot.positionMs;
    m_lastLookMs = nowMs;
}

void MediaSession::seekBy(std::int64_t offsetUs) {
    auto source = current();
    if (!source || !m_published.canSeek) {
        return;
    }
    const MediaSnapshot snapshot = source->mediaSnapshot();
    // Example: at 195,000 ms of a 200,000 ms song, an offset of 10,000,000 us gives 205,000 and
    // moves to the next song. At 5,000 ms, an offset of -8,000,000 us gives -3,000, which is
    // raised to 0 below.
    const std::int64_t targetMs = snapshot.positionMs + offsetUs / kUsPerMs;
    // Past the end of a song of known length is the next song, as the desktop expects.
    if (snapshot.lengthMs > 0 && targetMs >= snapshot.lengthMs) {
        if (m_published.canGoNext) {
            source->mediaNext();
        }
        return;
    }
    source->mediaSeekTo(static_cast<int>(std::max<std::int64_t>(0, targetMs)));
}

void MediaSession::seekTo(const std::string& trackId, std::int64_t positionUs) {
    auto source = current();
    // The id must match the published track, so a request made for an earlier song cannot move the
    // current one.
    if (!source || !m_published.canSeek || trackId != m_published.track.id || positionUs < 0) {
        return;
    }
    const MediaSnapshot snapshot = source->mediaSnapshot();
    const std::int64_t targetMs = positionUs / kUsPerMs;
    // Unlike seekBy(), a target past the end is ignored and does not skip to the next song; the
    // exact end is still accepted. With an unknown length of 0 there is no upper limit.
    if (snapshot.lengthMs > 0 && targetMs > snapshot.lengthMs) {
        return;
    }
    source->mediaSeekTo(static_cast<int>(targetMs));
}

std::int64_t MediaSession::positionUs() {
    auto source = current();
    return source ? source->mediaSnapshot().positionMs * kUsPerMs : 0;
}

} // namespace platform
