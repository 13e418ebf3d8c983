#pragma once

#include <QImage>

#include <memory>
#include <mutex>
#include <vector>

namespace qtplatform {

// RGB32 pictures over buffers that are used again: a live stream makes a picture of the same size many times
// a second, and the last one is let go on the event thread while the worker makes the next. A buffer goes
// back to the pool when the last copy of its picture goes, on whatever thread; the pool keeps a few, of the
// size asked for last. Made with std::make_shared (a buffer finds its pool through a weak pointer).
class PictureBufferPool : public std::enable_shared_from_this<PictureBufferPool> {
public:
    static constexpr std::size_t kKept = 3;

    // An uninitialised picture of that size.
    QImage take(QSize size);
    std::size_t kept() const;

private:
    struct Buffer {
        std::weak_ptr<PictureBufferPool> pool;
        QSize size;
        std::unique_ptr<uchar[]> bytes;
    };
    static void giveBack(void* buffer);
    void keep(std::unique_ptr<Buffer> buffer);

    mutable std::mutex m_mutex;
    QSize m_size;
    std::vector<std::unique_ptr<Buffer>> m_free;
};

} // namespace qtplatform
