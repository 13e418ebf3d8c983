#pragma once

#include "qt/SongDownload.h"

#include <QObject>

class QNetworkAccessManager;
class QNetworkReply;

namespace qtplatform {

// A song's download as a QNetworkReply, with the read-ahead bounded (kReplyReadBufferBytes).
class QtSongDownload : public SongDownload {
public:
    QtSongDownload(QNetworkAccessManager& manager, const QUrl& url, qint64 from, Events events);
    ~QtSongDownload() override;
    QtSongDownload(const QtSongDownload&) = delete;
    QtSongDownload& operator=(const QtSongDownload&) = delete;

    int httpStatus() const override;
    qint64 bytesAvailable() const override;
    QByteArray read(qint64 most) override;
    void discardBody() override;
    void ignoreBody() override;
    bool failed() const override;
    QString errorString() const override;

private:
    Events m_events;
    QNetworkReply* m_reply;
    // The events are delivered through it: destroying it drops them.
    QObject m_context;
};

} // namespace qtplatform
