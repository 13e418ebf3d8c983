/*
 * Reports page views as form-encoded POST requests carrying a property id, a client id and the
 * page name. Until start() has supplied a non-empty property id, page views are dropped. The
 * client id is a UUID kept in a file in the data folder, found or made on first need and then held
 * in memory.
 */
#include "qt/QtAnalyticsTracker.h"

#include "qt/AtomicFile.h"

#include <QByteArray>
#include <QUuid>

namespace qtplatform {

namespace {

// Percent-encodes everything but unreserved characters, "+" included: a raw "+" would arrive as a space.
std::string formField(const std::string& name, const std::string& value) {
    return QByteArray::fromStdString(name).toPercentEncoding().toStdString() + "=" +
           QByteArray::fromStdString(value).toPercentEncoding().toStdString();
}

// Text that does not parse gives a null UUID, so a damaged file counts as having no id.
bool isClientId(const std::string& text) {
    return !text.empty() && !QUuid::fromString(QString::fromStdString(text)).isNull();
}

} // namespace

QtAnalyticsTracker::QtAnalyticsTracker(platform::HttpClient& http, std::string collectorUrl,
                                       std::string dataDir)
    : m_http(http), m_collectorUrl(std::move(collectorUrl)), m_dataDir(std::move(dataDir)) {}

void QtAnalyticsTracker::start(const std::string& propertyId) {
    m_propertyId = propertyId;
}

const std::string& QtAnalyticsTracker::clientId() {
    if (!m_clientId.empty()) {
        return m_clientId;
    }
    const std::string path = m_dataDir + "/" + kClientIdFileName;
    if (auto kept = AtomicFile::read(path); kept && isClientId(*kept)) {
        m_clientId = *kept;
        return m_clientId;
    }
    const std::string made = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    if (AtomicFile::write(path, made, 0600, AtomicFile::Mode::CreateOnly)) {
        m_clientId = made;
    } else if (auto other = AtomicFile::read(path); other && isClientId(*other)) {
        m_clientId = *other;
    } else {
        // With no valid id in the file it is overwritten; the new id serves this run whether or
        // not that write succeeds.
        AtomicFile::write(path, made, 0600);
        m_clientId = made;
    }
    return m_clientId;
}

void QtAnalyticsTracker::trackPageView(const std::string& pageName) {
    if (m_propertyId.empty()) {
        return;
    }
    // Recorded even when no collector is set, which skips only the sending.
    m_pageViews.push_back(pageName);
    if (m_collectorUrl.empty()) {
        return;
    }
    platform::HttpRequest request;
    request.method = platform::HttpRequest::Method::Post;
    request.url = m_collectorUrl;
    request.contentType = "application/x-www-form-urlencoded";
    request.body =
        formField("tid", m_propertyId) + "&" + formField("cid", clientId()) + "&" + formField("dp", pageName);
    m_http.send(request, [](const platform::HttpResult&) {});
}

} // namespace qtplatform
