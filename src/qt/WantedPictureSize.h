#pragma once

#include <QSize>

#include <atomic>
#include <cstdint>

namespace qtplatform {

// The size in device pixels at which a live stream's pictures were last drawn, told by the drawing code on
// the event thread to the stream's worker thread, which then scales the pictures it decodes to it: the event
// thread only copies them. Empty until a picture is drawn, or when the pictures are drawn at their own size.
class WantedPictureSize {
public:
    void set(QSize size) {
        const std::uint64_t packed = size.isEmpty() ? 0
                                                    : (static_cast<std::uint64_t>(size.width()) << 32) |
                                                          static_cast<std::uint32_t>(size.height());
        m_packed.store(packed, std::memory_order_relaxed);
    }
    QSize get() const {
        const std::uint64_t packed = m_packed.load(std::memory_order_relaxed);
        return packed == 0 ? QSize()
                           : QSize(static_cast<int>(packed >> 32), static_cast<int>(packed & 0xffffffffu));
    }

private:
    std::atomic<std::uint64_t> m_packed{0};
};

} // namespace qtplatform
