#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace qtplatform {

// Interleaved 16-bit PCM waiting to be played, for a source that pushes sound as it decodes it (a live
// stream): push() appends, read() hands frames to a PcmPlayback in order. Bounded: once it holds more than
// its limit the oldest frames go, so a stalled output never makes it grow without end.
class PcmQueue {
public:
    PcmQueue(int channels, std::size_t maxFrames)
        : m_channels(channels < 2 ? 1 : 2), m_maxFrames(maxFrames) {}

    // Appends whole frames (a trailing part of a frame is dropped); returns how many old frames went.
    std::size_t push(const std::int16_t* samples, std::size_t frames);
    // The PcmPlayback's read: copies up to maxFrames frames and removes them.
    std::size_t read(std::int16_t* out, std::size_t maxFrames);
    void clear() { m_samples.clear(); }
    std::size_t frames() const { return m_samples.size() / static_cast<std::size_t>(m_channels); }
    int channels() const { return m_channels; }

private:
    int m_channels;
    std::size_t m_maxFrames;
    std::deque<std::int16_t> m_samples;
};

} // namespace qtplatform
