/*
 * Stores frames back to back in fixed blocks, with m_frames as the write position. A frame's index
 * divided by kBlockFrames gives its block, and the remainder its place there, so append() and
 * copy() split their work at block ends.
 */
#include "qt/PcmBuffer.h"

#include <algorithm>
#include <cstring>

namespace qtplatform {

void PcmBuffer::append(const std::int16_t* samples, std::size_t frames) {
    while (frames > 0) {
        const std::size_t offset = m_frames % kBlockFrames;
        if (offset == 0 && m_frames / kBlockFrames == m_blocks.size()) {
            m_blocks.push_back(std::make_unique<std::int16_t[]>(kBlockFrames * kChannels));
        }
        // With 65530 frames held, appending 10 writes 6 into block 0, then the next turn adds
        // block 1 for the other 4.
        const std::size_t count = std::min(frames, kBlockFrames - offset);
        std::memcpy(m_blocks[m_frames / kBlockFrames].get() + offset * kChannels, samples,
                    count * kChannels * sizeof(std::int16_t));
        samples += count * kChannels;
        frames -= count;
        m_frames += count;
    }
}

std::size_t PcmBuffer::copy(std::size_t fromFrame, std::int16_t* out, std::size_t maxFrames) const {
    std::size_t copied = 0;
    while (copied < maxFrames && fromFrame < m_frames) {
        const std::size_t offset = fromFrame % kBlockFrames;
        // Bounded by the room left in out, this block's end and the last stored frame, so
        // unwritten samples are never copied.
        const std::size_t count = std::min({maxFrames - copied, kBlockFrames - offset, m_frames - fromFrame});
        std::memcpy(out + copied * kChannels, m_blocks[fromFrame / kBlockFrames].get() + offset * kChannels,
                    count * kChannels * sizeof(std::int16_t));
        copied += count;
        fromFrame += count;
    }
    return copied;
}

void PcmBuffer::clear() {
    m_blocks.clear();
    m_frames = 0;
}

} // namespace qtplatform
