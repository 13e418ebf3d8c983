/*
 * Holds interleaved stereo samples in a vector with a read position: push() appends, read() copies
 * out and advances, and the space already read is reclaimed by a later push(). Each public method
 * holds the mutex for its whole run, and waitingFrames() relies on its caller for that.
 */
#include "qt/LiveSoundQueue.h"

#include <algorithm>
#include <cstring>

namespace qtplatform {

bool LiveSoundQueue::push(const std::int16_t* samples, std::size_t frames, int sampleRate) {
    std::lock_guard lock(m_mutex);
    bool notice = false;
    if (sampleRate != m_sampleRate) {
        m_samples.clear();
        m_readAt = 0;
        m_sampleRate = sampleRate;
        notice = true;
    }
    // Waiting until half has been read means an erase moves no more samples than it frees.
    if (m_readAt > 0 && m_readAt >= m_samples.size() / 2) {
        m_samples.erase(m_samples.begin(), m_samples.begin() + static_cast<std::ptrdiff_t>(m_readAt));
        m_readAt = 0;
    }
    m_samples.insert(m_samples.end(), samples, samples + frames * 2);
    if (const std::size_t waiting = waitingFrames(); waiting > m_maxFrames) {
        // With a limit of 100 frames and 130 waiting, the read position skips 60 samples, the
        // oldest 30 frames.
        m_readAt += (waiting - m_maxFrames) * 2;
    }
    // A rate change also uses up a pending request, so one notice answers both.
    notice = notice || m_noticeWanted;
    m_noticeWanted = false;
    return notice;
}

int LiveSoundQueue::sampleRate() const {
    std::lock_guard lock(m_mutex);
    return m_sampleRate;
}

std::size_t LiveSoundQueue::read(std::int16_t* out, std::size_t maxFrames, int sampleRate) {
    std::lock_guard lock(m_mutex);
    if (sampleRate != m_sampleRate) {
        return 0;
    }
    const std::size_t frames = std::min(maxFrames, waitingFrames());
    std::memcpy(out, m_samples.data() + m_readAt, frames * 2 * sizeof(std::int16_t));
    m_readAt += frames * 2;
    return frames;
}

std::size_t LiveSoundQueue::drop() {
    std::lock_guard lock(m_mutex);
    const std::size_t frames = waitingFrames();
    m_samples.clear();
    m_readAt = 0;
    return frames;
}

void LiveSoundQueue::wantNotice() {
    std::lock_guard lock(m_mutex);
    m_noticeWanted = true;
}

void LiveSoundQueue::stopNotices() {
    std::lock_guard lock(m_mutex);
    m_noticeWanted = false;
}

} // namespace qtplatform
