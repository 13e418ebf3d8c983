#include "qt/LiveSoundQueue.h"

namespace qtplatform {

bool LiveSoundQueue::push(const std::int16_t* samples, std::size_t frames, int sampleRate) {
    std::lock_guard lock(m_mutex);
    bool notice = false;
    if (sampleRate != m_sampleRate) {
        m_queue.clear();
        m_sampleRate = sampleRate;
        notice = true;
    }
    m_queue.push(samples, frames);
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
    return sampleRate == m_sampleRate ? m_queue.read(out, maxFrames) : 0;
}

std::size_t LiveSoundQueue::drop() {
    std::lock_guard lock(m_mutex);
    const std::size_t frames = m_queue.frames();
    m_queue.clear();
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
