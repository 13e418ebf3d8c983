/*
 * Sends GET and POST requests through one QNetworkAccessManager and reports each outcome to a
 * callback from the event loop. send() checks the address first; a refused one is answered through
 * deliverLater(), the others by a queued handler on the reply's finished signal. That handler
 * turns status, body and error into an HttpResult and releases the reply. Both ways use m_context
 * as the receiver, so callbacks still pending are dropped with the client.
 */
#include "qt/QtHttpClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace qtplatform {

namespace {

// A relative address such as "page.html" has neither scheme nor host and is refused.
bool isFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

} // namespace

QtHttpClient::QtHttpClient() = default;

QtHttpClient::~QtHttpClient() {
    // Replies still under way end here without running their handlers: the app is going away.
    for (QNetworkReply* reply : m_manager.findChildren<QNetworkReply*>()) {
        // Disconnected first, because abort() makes the reply emit finished.
        reply->disconnect();
        reply->abort();
    }
}

void QtHttpClient::send(const platform::HttpRequest& request,
                        std::function<void(const platform::HttpResult&)> onDone) {
    const QUrl url(QString::fromStdString(request.url), QUrl::TolerantMode);
    if (!isFetchable(url)) {
        platform::HttpResult result;
        result.error = "not an http or https URL";
        deliverLater(std::move(result), std::move(onDone));
        return;
    }
    QNetworkRequest networkRequest(url);
    // No cookie jar is consulted or filled: the hosts' protocol carries everything in the form fields.
    networkRequest.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    networkRequest.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QNetworkReply* reply = nullptr;
    if (request.method == platform::HttpRequest::Method::Post) {
        networkRequest.setHeader(QNetworkRequest::ContentTypeHeader,
                                 QByteArray::fromStdString(request.contentType));
        reply = m_manager.post(networkRequest, QByteArray::fromStdString(request.body));
    } else {
        // Any method but Post goes out as a GET, and the request's body and content type are then
        // unused.
        reply = m_manager.get(networkRequest);
    }
    // Shared, so that the handler below, whose captures are const, can still move the callback
    // out.
    auto handler = std::make_shared<std::function<void(const platform::HttpResult&)>>(std::move(onDone));
    // Queued: the access manager may report some failures at once, and onDone must not run inside send().
    QObject::connect(
        reply, &QNetworkReply::finished, &m_context,
        [reply, handler] {
            platform::HttpResult result;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            // No status means that no HTTP answer came, for example when the connection was
            // refused; 0 stands for that.
            result.status = status.isValid() ? status.toInt() : 0;
            const QByteArray body = reply->readAll();
            result.body.assign(body.constData(), static_cast<size_t>(body.size()));
            // The body is kept in either case. A 404 gives the error "HTTP status 404", while a
            // refused connection has status 0 and takes Qt's own text.
            const bool success = result.status >= 200 && result.status < 300;
            if (reply->error() == QNetworkReply::NoError && success) {
                result.ok = true;
            } else if (result.status != 0) {
                result.error = "HTTP status " + std::to_string(result.status);
            } else {
                result.error = reply->errorString().toStdString();
                if (result.error.empty()) {
                    result.error = "no response";
                }
            }
            // The result holds copies of all it needs, so the reply can be released before the
            // callback runs.
            reply->deleteLater();
            if (*handler) {
                // Moved to a local, so what the callback holds is let go when this handler ends.
                auto call = std::move(*handler);
                *handler = nullptr;
                call(result);
            }
        },
        Qt::QueuedConnection);
}

void QtHttpClient::deliverLater(platform::HttpResult result,
                                std::function<void(const platform::HttpResult&)> onDone) {
    QTimer::singleShot(0, &m_context, [result = std::move(result), onDone = std::move(onDone)] {
        if (onDone) {
            onDone(result);
        }
    });
}

} // namespace qtplatform
