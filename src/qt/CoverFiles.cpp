/*
 * Answers at once with a local file address when a copy is known; otherwise starts a fetch whose
 * result is decoded, saved as PNG and recorded before the waiting callback runs. m_copies holds
 * what this object has saved, and m_fetching keeps a second request for an address from going out
 * while one is under way.
 */
#include "qt/CoverFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QUrl>

namespace qtplatform {

CoverFiles::~CoverFiles() = default;

QString CoverFiles::pathFor(const std::string& url) const {
    const QByteArray hash =
        QCryptographicHash::hash(QByteArray::fromStdString(url), QCryptographicHash::Sha256).toHex();
    return m_folder + QStringLiteral("/") + QString::fromLatin1(hash.left(32)) + QStringLiteral(".png");
}

QString CoverFiles::localUrlFor(const std::string& url, std::function<void()> onReady) {
    if (url.empty()) {
        return {};
    }
    if (url.rfind("file://", 0) == 0) {
        return QString::fromStdString(url);
    }
    // The file may have been deleted since it was saved; it is then fetched anew.
    if (auto it = m_copies.find(url); it != m_copies.end() && QFileInfo::exists(it->second)) {
        return QUrl::fromLocalFile(it->second).toString();
    }
    // One callback serves all fetches: the latest caller's replaces the one before.
    m_onReady = std::move(onReady);
    if (m_fetching.insert(url).second) {
        std::weak_ptr<bool> alive = m_alive;
        platform::HttpRequest request;
        request.url = url;
        request.kind = platform::HttpRequest::Kind::Picture;
        m_http.send(request, [this, alive, url](const platform::HttpResult& result) {
            if (!alive.lock()) {
                return;
            }
            // Cleared on failure too, so that a later call can try again.
            m_fetching.erase(url);
            if (result.ok) {
                fetched(url, result.body);
            }
        });
    }
    return {};
}

void CoverFiles::fetched(const std::string& url, const std::string& body) {
    const QImage picture = QImage::fromData(QByteArray::fromStdString(body));
    const QString path = pathFor(url);
    if (picture.isNull() || !QDir().mkpath(m_folder) || !picture.save(path, "PNG")) {
        m_log.write("desktop", "the cover for the media controls could not be kept");
        return;
    }
    m_copies[url] = path;
    if (m_onReady) {
        m_onReady();
    }
}

} // namespace qtplatform
