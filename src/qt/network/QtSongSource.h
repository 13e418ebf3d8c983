#pragma once

#include "qt/SongSource.h"

class QNetworkAccessManager;

namespace qtplatform {

// The songs' downloads over one access manager.
class QtSongSource : public SongSource {
public:
    explicit QtSongSource(QNetworkAccessManager& manager) : m_manager(manager) {}

    std::unique_ptr<SongDownload> get(const QUrl& url, qint64 from, SongDownload::Events events) override;

private:
    QNetworkAccessManager& m_manager;
};

} // namespace qtplatform
