/*
 * Moves one phase through its transitions, with the position, length, buffering and a waiting seek
 * kept beside it. Phase changes go through moveTo(), which answers false for a repeated phase, so
 * a player reports only real changes. load() and reset() first wipe what belonged to the old
 * source; loaded() then settles the length, the waiting seek and the choice between Playing and
 * Paused.
 */
#include "platform/PlaybackState.h"

#include <algorithm>

namespace platform {

const char* phaseName(PlaybackPhase phase) {
    switch (phase) {
    case PlaybackPhase::Idle:
        return "idle";
    case PlaybackPhase::Loading:
        return "loading";
    case PlaybackPhase::Playing:
        return "playing";
    case PlaybackPhase::Paused:
        return "paused";
    case PlaybackPhase::Ended:
        return "ended";
    case PlaybackPhase::Failed:
        return "failed";
    }
    return "idle";
}

bool PlaybackState::isActive() const {
    return m_phase == PlaybackPhase::Loading || m_phase == PlaybackPhase::Playing ||
           m_phase == PlaybackPhase::Paused;
}

// Loading again while still Loading clears the old source but returns false, because the phase
// stays the same.
bool PlaybackState::load() {
    forgetSource();
    return moveTo(PlaybackPhase::Loading);
}

bool PlaybackState::loaded(int lengthMs) {
    if (m_phase != PlaybackPhase::Loading) {
        return false;
    }
    setLength(lengthMs);
    // setLength() leaves the seek alone while the phase is Loading, so it is applied here: a seek
    // to 90000 with a length of 60000 lands on 60000, and with length 0 it stays 90000.
    if (m_pendingSeekMs >= 0) {
        m_positionMs = m_lengthMs > 0 ? std::min(m_pendingSeekMs, m_lengthMs) : m_pendingSeekMs;
        m_pendingSeekMs = -1;
    }
    return moveTo(m_wantsPlay ? PlaybackPhase::Playing : PlaybackPhase::Paused);
}

bool PlaybackState::play() {
    switch (m_phase) {
    case PlaybackPhase::Loading:
        m_wantsPlay = true;
        return false;
    case PlaybackPhase::Paused:
        return moveTo(PlaybackPhase::Playing);
    case PlaybackPhase::Ended:
        m_positionMs = 0;
        return moveTo(PlaybackPhase::Playing);
    default:
        return false;
    }
}

bool PlaybackState::pause() {
    if (m_phase == PlaybackPhase::Loading) {
        m_wantsPlay = false;
        return false;
    }
    if (m_phase == PlaybackPhase::Playing) {
        return moveTo(PlaybackPhase::Paused);
    }
    return false;
}

void PlaybackState::seek(int positionMs) {
    if (m_phase == PlaybackPhase::Idle || m_phase == PlaybackPhase::Failed) {
        return;
    }
    if (m_lengthMs <= 0) {
        // Negative requests become 0, since -1 in this field means that no seek is waiting.
        m_pendingSeekMs = std::max(0, positionMs);
        return;
    }
    m_positionMs = std::clamp(positionMs, 0, m_lengthMs);
}

bool PlaybackState::end() {
    if (m_phase != PlaybackPhase::Playing && m_phase != PlaybackPhase::Paused) {
        return false;
    }
    // With an unknown length of 0 the position reached is kept: at 5000 it stays 5000 instead of
    // falling back to 0.
    m_positionMs = std::max(m_positionMs, m_lengthMs);
    return moveTo(PlaybackPhase::Ended);
}

bool PlaybackState::fail() {
    if (m_phase == PlaybackPhase::Idle) {
        return false;
    }
    return moveTo(PlaybackPhase::Failed);
}

bool PlaybackState::reset() {
    forgetSource();
    return moveTo(PlaybackPhase::Idle);
}

void PlaybackState::forgetSource() {
    m_positionMs = 0;
    m_lengthMs = 0;
    m_pendingSeekMs = -1;
    m_buffered = 0;
    // A source that gets neither play() nor pause() while Loading therefore starts playing once
    // loaded.
    m_wantsPlay = true;
}

void PlaybackState::setPosition(int positionMs) {
    m_positionMs = m_lengthMs > 0 ? std::clamp(positionMs, 0, m_lengthMs) : std::max(0, positionMs);
}

void PlaybackState::setLength(int lengthMs) {
    m_lengthMs = std::max(0, lengthMs);
    // A stream whose length comes after it started playing takes the seek it was asked for meanwhile.
    if (m_lengthMs > 0 && m_pendingSeekMs >= 0 && isActive() && m_phase != PlaybackPhase::Loading) {
        m_positionMs = std::min(m_pendingSeekMs, m_lengthMs);
        m_pendingSeekMs = -1;
    }
}

void PlaybackState::setBuffered(double fraction) {
    m_buffered = std::clamp(fraction, 0.0, 1.0);
}

bool PlaybackState::moveTo(PlaybackPhase phase) {
    if (m_phase == phase) {
        return false;
    }
    m_phase = phase;
    return true;
}

} // namespace platform
