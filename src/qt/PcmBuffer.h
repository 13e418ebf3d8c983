#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace qtplatform {

// Decoded audio kept for the life of a source: interleaved 16-bit stereo frames in fixed blocks, so that
// growing it never moves what it already holds (a long song would otherwise be copied on the event thread
// each time a vector doubled).
class PcmBuffer {
public:
    static constexpr int kChannels = 2;

    void append(const std::int16_t* samples, std::size_t frames);
    // Copies up to maxFrames frames from fromFrame on; returns how many it copied.
    std::size_t copy(std::size_t fromFrame, std::int16_t* out, std::size_t maxFrames) const;
    std::size_t frames() const { return m_frames; }
    void clear();

private:
    static constexpr std::size_t kBlockFrames = 65536;

    std::vector<std::unique_ptr<std::int16_t[]>> m_blocks;
    std::size_t m_frames = 0;
};

} // namespace qtplatform
