/*
 * Hands out QImages over heap buffers and takes the buffers back through QImage's cleanup
 * function. take() reuses a free buffer or allocates one; giveBack() returns it through keep(), or
 * frees it when the pool has gone. The mutex guards m_size and m_free, as the two directions may
 * run on different threads.
 */
#include "qt/live/PictureBufferPool.h"

namespace qtplatform {

QImage PictureBufferPool::take(QSize size) {
    if (size.isEmpty()) {
        return {};
    }
    std::unique_ptr<Buffer> buffer;
    {
        std::lock_guard lock(m_mutex);
        // Free buffers of the former size would not fit the new pictures, so they are dropped.
        if (size != m_size) {
            m_size = size;
            m_free.clear();
        }
        if (!m_free.empty()) {
            buffer = std::move(m_free.back());
            m_free.pop_back();
        }
    }
    if (!buffer) {
        buffer = std::make_unique<Buffer>();
        buffer->pool = weak_from_this();
        buffer->size = size;
        buffer->bytes.reset(
            new (std::nothrow)
                uchar[static_cast<std::size_t>(size.width()) * 4 * static_cast<std::size_t>(size.height())]);
        if (!buffer->bytes) {
            return {};
        }
    }
    uchar* bytes = buffer->bytes.get();
    // The picture owns the buffer from here on: Qt passes the released pointer to giveBack() when
    // the last copy goes.
    return QImage(bytes, size.width(), size.height(), static_cast<qsizetype>(size.width()) * 4,
                  QImage::Format_RGB32, &PictureBufferPool::giveBack, buffer.release());
}

std::size_t PictureBufferPool::kept() const {
    std::lock_guard lock(m_mutex);
    return m_free.size();
}

void PictureBufferPool::giveBack(void* buffer) {
    std::unique_ptr<Buffer> owned(static_cast<Buffer*>(buffer));
    if (auto pool = owned->pool.lock()) {
        pool->keep(std::move(owned));
    }
}

void PictureBufferPool::keep(std::unique_ptr<Buffer> buffer) {
    std::lock_guard lock(m_mutex);
    // A buffer of an earlier size, or one beyond kKept, is freed instead.
    if (buffer->size == m_size && m_free.size() < kKept) {
        m_free.push_back(std::move(buffer));
    }
}

} // namespace qtplatform
