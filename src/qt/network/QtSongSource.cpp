/*
 * Starts each song download as a new QtSongDownload on the shared access manager, owned by the
 * caller.
 */
#include "qt/network/QtSongSource.h"

#include "qt/network/QtSongDownload.h"

namespace qtplatform {

std::unique_ptr<SongDownload> QtSongSource::get(const QUrl& url, qint64 from, SongDownload::Events events) {
    return std::make_unique<QtSongDownload>(m_manager, url, from, std::move(events));
}

} // namespace qtplatform
