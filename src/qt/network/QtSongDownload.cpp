#include "qt/network/QtSongDownload.h"

#include "qt/ReplyReadBuffer.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace qtplatform {

QtSongDownload::QtSongDownload(QNetworkAccessManager& manager, const QUrl& url, qint64 from, Events events)
    : m_events(std::move(events)) {
    QNetworkRequest request(url);
    if (from > 0) {
        request.setRawHeader("Range", "bytes=" + QByteArray::number(from) + "-");
    }
    m_reply = manager.get(request);
    m_reply->setReadBufferSize(kReplyReadBufferBytes);
    QObject::connect(m_reply, &QNetworkReply::metaDataChanged, &m_context, [this] { m_events.headers(); });
    QObject::connect(m_reply, &QNetworkReply::readyRead, &m_context, [this] { m_events.bytesArrived(); });
    QObject::connect(m_reply, &QNetworkReply::downloadProgress, &m_context, [this](qint64, qint64 total) {
        if (total > 0) {
            m_events.bodySize(total);
        }
    });
    QObject::connect(m_reply, &QNetworkReply::finished, &m_context, [this] { m_events.finished(); });
}

QtSongDownload::~QtSongDownload() {
    QObject::disconnect(m_reply, nullptr, &m_context, nullptr);
    if (m_reply->isRunning()) {
        m_reply->abort();
    }
    // Queued rather than deleteLater(), which never comes inside a nested processEvents(); the reply may be
    // inside one of its own signals now.
    QNetworkReply* reply = m_reply;
    QMetaObject::invokeMethod(
        reply, [reply] { delete reply; }, Qt::QueuedConnection);
}

int QtSongDownload::httpStatus() const {
    return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

qint64 QtSongDownload::bytesAvailable() const {
    return m_reply->bytesAvailable();
}

QByteArray QtSongDownload::read(qint64 most) {
    return m_reply->read(most);
}

void QtSongDownload::discardBody() {
    m_reply->readAll();
}

// Aborting a reply inside its own header signal confuses Qt Network: it is left to end, unread.
void QtSongDownload::ignoreBody() {
    QObject::disconnect(m_reply, &QNetworkReply::readyRead, &m_context, nullptr);
}

bool QtSongDownload::failed() const {
    return m_reply->error() != QNetworkReply::NoError;
}

QString QtSongDownload::errorString() const {
    return m_reply->errorString();
}

} // namespace qtplatform
