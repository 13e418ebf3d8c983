#pragma once

#include "platform/PlaybackState.h"
#include "platform/SoundEventRelay.h"

#include <functional>
#include <string>

namespace platform {

// The rules of one streamed sound (the start buffer, the position it waits at, stopping, running dry and the
// end), written once for every Sound implementation. The implementation downloads and decodes; it feeds this
// how much audio has been decoded, when the whole file is in and when its output ran dry, and this decides
// the phase, reports it through the sound's relay and tells the output when to start and halt.
//
// Every call is made on the event thread. Each call that can change the phase reports it before it returns
// (the relay delivers later).
class StreamedSoundState {
public:
    // What the implementation's output does. All three are required.
    struct Output {
        // Start handing out audio from this position of the decoded audio (never past it).
        std::function<void(int fromMs)> startAt;
        // Hand out nothing more; stopping an output that is not running does nothing.
        std::function<void()> halt;
        // The position of the sample being heard now, while the output runs.
        std::function<int()> heardMs;
    };

    StreamedSoundState(SoundEventRelay& events, Output output);

    // A new source is downloading: nothing plays until play(). Reports Loading.
    void load(int startBufferMs);
    // Back to Idle with nothing decoded; the implementation has dropped its source.
    void close();

    // The logic's calls, as platform::Sound describes them.
    void play(int fromMs);
    void stop();

    // The decoded audio now reaches this far.
    void audioArrived(int loadedMs);
    // Nothing more will arrive: what has been decoded is the whole file.
    void allArrived();
    // The output has handed out all it had; `heardAll` when that was every decoded sample. With the whole
    // file in, the sound ends; otherwise it waits for another start buffer from where it is.
    void ranDry(bool heardAll);
    // The source cannot be fetched or decoded: Failed, until the next load().
    void fail(const std::string& error);

    PlaybackPhase phase() const { return m_state.phase(); }
    int positionMs() const;
    int loadedMs() const { return m_loadedMs; }
    bool hasAllArrived() const { return m_allArrived; }
    int startBufferMs() const { return m_startBufferMs; }

private:
    bool hasBufferFor(int fromMs) const;
    void startPlayingAt(int fromMs);
    void waitForBufferAt(int fromMs);
    void startIfBuffered();
    void report() { m_events.phaseIs(m_state.phase()); }

    SoundEventRelay& m_events;
    Output m_output;
    PlaybackState m_state;
    bool m_hasSource = false;
    int m_startBufferMs = 0;
    bool m_playRequested = false;
    int m_waitFromMs = 0;
    int m_loadedMs = 0;
    bool m_allArrived = false;
};

} // namespace platform
