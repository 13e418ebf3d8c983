#pragma once

namespace platform {

// Where a media player stands. Every player of the platform (video, sound, live stream) goes through these.
enum class PlaybackPhase {
    Idle,    // no source, or stopped and released
    Loading, // a source is set and not yet playing (connecting, buffering)
    Playing,
    Paused, // halted by the logic; play() resumes from the position
    Ended,  // played to its end; play() starts it again from the beginning
    Failed, // the source could not be loaded or played; only a new load leaves this state
};

// The name automation and the debug log use: "idle", "loading", "playing", "paused", "ended", "failed".
const char* phaseName(PlaybackPhase phase);

// The playback state machine that every player shares, so that each player only feeds it what its backend
// reports (loaded, position, buffering, end, error) and reads what to do from it.
//
// The rules:
// - load() starts a new source: Loading, position, length and buffering back to 0, playing wanted.
// - While Loading, play() and pause() only record whether the source should play once loaded; loaded()
//   then goes to Playing or Paused accordingly and applies a seek asked for before the length was known.
// - play() resumes Paused, and restarts Ended from 0; pause() halts Playing. Neither does anything when Idle
//   or Failed.
// - seek() clamps to 0..length; ignored when Idle or Failed. Before the length is known it is kept, and
// applied
//   by loaded(), or by setLength() once playback has begun.
// - end() goes from Playing (or Paused) to Ended at the full length; fail() from anything but Idle to Failed;
//   reset() to Idle with everything at 0.
// Each transition returns true when the phase changed, so the player knows when to report it.
class PlaybackState {
public:
    PlaybackPhase phase() const { return m_phase; }
    bool isActive() const;
    int positionMs() const { return m_positionMs; }
    int lengthMs() const { return m_lengthMs; }
    double bufferedFraction() const { return m_buffered; }
    bool wantsPlay() const { return m_wantsPlay; }
    // A seek asked for before the length was known, or -1.
    int pendingSeekMs() const { return m_pendingSeekMs; }

    bool load();
    bool loaded(int lengthMs);
    bool play();
    bool pause();
    void seek(int positionMs);
    bool end();
    bool fail();
    bool reset();

    // What the backend measures. A position is clamped to 0..length once the length is known.
    void setPosition(int positionMs);
    // The length may grow (a file still arriving) or become known late (a stream).
    void setLength(int lengthMs);
    void setBuffered(double fraction);

private:
    bool moveTo(PlaybackPhase phase);
    // Position, length, seek, buffering and the wish to play, as before any source.
    void forgetSource();

    PlaybackPhase m_phase = PlaybackPhase::Idle;
    int m_positionMs = 0;
    int m_lengthMs = 0;
    int m_pendingSeekMs = -1;
    double m_buffered = 0;
    bool m_wantsPlay = true;
};

} // namespace platform
