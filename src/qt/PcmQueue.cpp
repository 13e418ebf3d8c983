/*
 * A bounded sample buffer that stores single samples and derives its frame count from them, so
 * push() and read() both convert by the channel count and move whole frames only.
 */
#include "qt/PcmQueue.h"

#include <algorithm>

namespace qtplatform {

std::size_t PcmQueue::push(const std::int16_t* samples, std::size_t frames) {
    const auto channels = static_cast<std::size_t>(m_channels);
    m_samples.insert(m_samples.end(), samples, samples + frames * channels);
    // With a limit of 100 frames, 90 held and 30 pushed, 120 are stored for a moment and the
    // oldest 20 go.
    const std::size_t excess = this->frames() > m_maxFrames ? this->frames() - m_maxFrames : 0;
    m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(excess * channels));
    return excess;
}

std::size_t PcmQueue::read(std::int16_t* out, std::size_t maxFrames) {
    const auto channels = static_cast<std::size_t>(m_channels);
    const std::size_t count = std::min(maxFrames, frames());
    const auto end = m_samples.begin() + static_cast<std::ptrdiff_t>(count * channels);
    std::copy(m_samples.begin(), end, out);
    m_samples.erase(m_samples.begin(), end);
    return count;
}

} // namespace qtplatform
