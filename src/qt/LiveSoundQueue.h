#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace qtplatform {

// A live stream's decoded sound, between the worker that decodes it and the playback on the event thread
// that reads it: the worker's sound reaches the output without an event per packet.
//
// Contract:
// - push() is called on the worker's thread, everything else on the event thread.
// - While a playback reads the queue the event thread needs no notice: push() asks for none. Once the event
//   thread has called wantNotice(), the next push() returns true, once, so that the worker posts one notice;
//   the flag then stays down until wantNotice() is called again.
// - Sound at a new rate drops what waits at the old one and asks for a notice whatever the flag, so the
//   event thread starts its playback again at that rate.
// - Bounded: past maxFrames the oldest frames go, as a live stream is heard as it comes.
class LiveSoundQueue {
public:
    explicit LiveSoundQueue(std::size_t maxFrames) : m_maxFrames(maxFrames) {}

    // Interleaved 16-bit stereo frames at that rate. Returns whether the event thread wants a notice now.
    bool push(const std::int16_t* samples, std::size_t frames, int sampleRate);

    // The rate of the frames waiting (0 before any came).
    int sampleRate() const;
    // Copies up to maxFrames frames at `sampleRate` and removes them; none when the waiting sound is at
    // another rate.
    std::size_t read(std::int16_t* out, std::size_t maxFrames, int sampleRate);
    // Drops what waits; returns how many frames went.
    std::size_t drop();
    void wantNotice();
    // No notice is wanted any more (a playback reads the queue again).
    void stopNotices();

private:
    std::size_t waitingFrames() const { return (m_samples.size() - m_readAt) / 2; }

    mutable std::mutex m_mutex;
    std::size_t m_maxFrames;
    // Interleaved stereo; what was read lies before m_readAt until the space is wanted again.
    std::vector<std::int16_t> m_samples;
    std::size_t m_readAt = 0;
    int m_sampleRate = 0;
    bool m_noticeWanted = false;
};

} // namespace qtplatform
