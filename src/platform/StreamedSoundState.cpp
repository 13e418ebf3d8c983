/*
 * Decides when a sound that is still downloading may start, must wait or has ended, and directs
 * the output to match. Decoded length comes in through audioArrived() and allArrived(), while
 * play() and ranDry() choose between startPlayingAt() and waitForBufferAt(). The play request and
 * the wait position are kept beside the playback phase, so arriving audio can resume a wait
 * without another play(). load() has to come first: without a source, play requests and arrivals
 * are ignored.
 */
#include "platform/StreamedSoundState.h"

#include <algorithm>

namespace platform {

StreamedSoundState::StreamedSoundState(SoundEventRelay& events, Output output)
    : m_events(events), m_output(std::move(output)) {}

void StreamedSoundState::load(int startBufferMs) {
    // Clears the old source's length and play request, so they cannot count towards the new start
    // buffer.
    close();
    m_hasSource = true;
    m_startBufferMs = std::max(0, startBufferMs);
    m_state.load();
    // Downloading, not asked to play yet.
    m_state.pause();
    report();
}

void StreamedSoundState::close() {
    m_output.halt();
    m_hasSource = false;
    m_startBufferMs = 0;
    m_playRequested = false;
    m_waitFromMs = 0;
    m_loadedMs = 0;
    m_allArrived = false;
    m_state.reset();
}

int StreamedSoundState::positionMs() const {
    switch (m_state.phase()) {
    case PlaybackPhase::Loading:
        return m_playRequested ? m_waitFromMs : m_state.positionMs();
    case PlaybackPhase::Playing:
        // Also right after the app-wide sound switch halted the output, before stop() has run.
        return std::min(m_loadedMs, m_output.heardMs());
    default:
        return m_state.positionMs();
    }
}

void StreamedSoundState::play(int fromMs) {
    if (!m_hasSource || m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    int target = std::max(0, fromMs);
    // The length is final only when everything is in; before that a target past the decoded audio
    // is kept and waited for. With 5000 ms decoded, play(8000) starts at 5000 if all has arrived,
    // and otherwise waits at 8000.
    if (m_allArrived) {
        target = std::min(target, m_loadedMs);
    }
    m_playRequested = true;
    if (hasBufferFor(target)) {
        startPlayingAt(target);
    } else {
        waitForBufferAt(target);
    }
    report();
}

void StreamedSoundState::stop() {
    const bool asked = m_playRequested;
    // Read before the halt and the phase change, because the output is asked for its position only
    // while Playing.
    const int heardMs = positionMs();
    m_playRequested = false;
    m_output.halt();
    switch (m_state.phase()) {
    case PlaybackPhase::Loading:
        if (!asked) {
            // The source and the decoded length stay, so a later play() can still start from Idle.
            m_state.reset();
        } else {
            // pause() withdraws the wish to play before loaded() ends the load, so the sound
            // stands at its wait position instead of starting.
            m_state.pause();
            m_state.loaded(m_loadedMs);
            m_state.setPosition(m_waitFromMs);
        }
        break;
    case PlaybackPhase::Playing:
        m_state.setPosition(heardMs);
        m_state.pause();
        break;
    default:
        break;
    }
    report();
}

void StreamedSoundState::audioArrived(int loadedMs) {
    if (!m_hasSource || m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    m_loadedMs = loadedMs;
    // After a stop has given up the load, only the count grows; startPlayingAt() passes the length
    // on later.
    if (m_state.phase() != PlaybackPhase::Idle) {
        m_state.setLength(loadedMs);
    }
    startIfBuffered();
    report();
}

void StreamedSoundState::allArrived() {
    if (!m_hasSource || m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    m_allArrived = true;
    startIfBuffered();
    report();
}

void StreamedSoundState::ranDry(bool heardAll) {
    if (m_state.phase() != PlaybackPhase::Playing) {
        return;
    }
    if (m_allArrived && heardAll) {
        m_output.halt();
        m_playRequested = false;
        m_state.setPosition(m_loadedMs);
        m_state.end();
        m_events.ended();
    } else {
        // Playback caught up with the download: wait for another start buffer from here.
        waitForBufferAt(positionMs());
    }
    report();
}

void StreamedSoundState::fail(const std::string& error) {
    if (m_state.phase() == PlaybackPhase::Failed) {
        return;
    }
    m_output.halt();
    m_playRequested = false;
    if (m_state.phase() == PlaybackPhase::Idle) {
        // Leaves Idle through Loading, so that fail() has a load to fail.
        m_state.load();
    }
    m_state.fail();
    m_events.failed(error);
    report();
}

bool StreamedSoundState::hasBufferFor(int fromMs) const {
    // Nothing plays before some audio has been decoded, however small the start buffer.
    if (m_loadedMs == 0) {
        return false;
    }
    // With a start buffer of 2000 and a start at 3000, 4900 ms decoded leaves 1900 and waits,
    // while 5000 starts. Once all has arrived any remainder is enough, as no more can come.
    return m_allArrived || m_loadedMs - fromMs >= std::max(1, m_startBufferMs);
}

void StreamedSoundState::startPlayingAt(int fromMs) {
    switch (m_state.phase()) {
    case PlaybackPhase::Loading:
        // The wish to play goes in before loaded(), so the end of the load leads into playing.
        // When the phase is already Playing, no case applies and only the position and the output
        // move.
        m_state.play();
        m_state.loaded(m_loadedMs);
        break;
    case PlaybackPhase::Idle:
        m_state.load();
        m_state.loaded(m_loadedMs);
        break;
    case PlaybackPhase::Paused:
    case PlaybackPhase::Ended:
        m_state.setLength(m_loadedMs);
        m_state.play();
        break;
    default:
        break;
    }
    m_state.setPosition(fromMs);
    m_output.startAt(fromMs);
}

void StreamedSoundState::waitForBufferAt(int fromMs) {
    // ranDry() passes positionMs() as the argument, so it is worked out before this halt, while
    // the phase is still Playing.
    m_output.halt();
    if (m_state.phase() != PlaybackPhase::Loading) {
        m_state.load();
    }
    m_state.play();
    m_state.setLength(m_loadedMs);
    m_waitFromMs = fromMs;
}

void StreamedSoundState::startIfBuffered() {
    if (m_state.phase() == PlaybackPhase::Loading && m_playRequested && hasBufferFor(m_waitFromMs)) {
        startPlayingAt(m_waitFromMs);
    }
}

} // namespace platform
