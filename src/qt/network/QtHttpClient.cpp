#include "qt/network/QtHttpClient.h"

#include "qt/ReplyReadBuffer.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace qtplatform {

namespace {

bool isFetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

// One request under way: the body so far, its limit, and why it was cut off, if it was.
struct Transfer {
    std::string url;
    std::size_t limit = 0;
    std::string body;
    std::string failure;
    std::function<void(const platform::HttpResult&)> onDone;
};

platform::HttpResult resultOf(QNetworkReply& reply, Transfer& transfer) {
    platform::HttpResult result;
    if (!transfer.failure.empty()) {
        result.error = transfer.failure;
        return result;
    }
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    result.status = status.isValid() ? status.toInt() : 0;
    result.body = std::move(transfer.body);
    const bool success = result.status >= 200 && result.status < 300;
    if (reply.error() == QNetworkReply::NoError && success) {
        result.ok = true;
    } else if (result.status != 0) {
        result.error = "HTTP status " + std::to_string(result.status);
    } else {
        result.error = reply.errorString().toStdString();
        if (result.error.empty()) {
            result.error = "no response";
        }
    }
    return result;
}

} // namespace

QtHttpClient::QtHttpClient(platform::DebugLog& log) : m_log(log) {}

QtHttpClient::~QtHttpClient() {
    // Replies still under way end here without running their handlers: the app is going away.
    for (QNetworkReply* reply : m_manager.findChildren<QNetworkReply*>()) {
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
        reply = m_manager.get(networkRequest);
    }
    reply->setReadBufferSize(kReplyReadBufferBytes);

    auto transfer = std::make_shared<Transfer>();
    transfer->url = request.url;
    transfer->limit = platform::replyLimitOf(request.kind);
    transfer->onDone = std::move(onDone);
    platform::DebugLog& log = m_log;
    const auto stallMs = static_cast<int>(m_stallTimeout.count());

    // Cuts the transfer off; finished follows and reports the failure.
    auto fail = [reply, transfer, &log](std::string why) {
        if (!transfer->failure.empty()) {
            return;
        }
        log.write("net", transfer->url + " " + why + ": aborted");
        transfer->failure = std::move(why);
        transfer->body.clear();
        reply->abort();
    };

    auto* stall = new QTimer(reply);
    stall->setSingleShot(true);
    stall->setTimerType(Qt::PreciseTimer);
    stall->setInterval(stallMs);
    QObject::connect(stall, &QTimer::timeout, reply,
                     [fail, stallMs] { fail("made no progress for " + std::to_string(stallMs) + " ms"); });
    auto progressed = [stall] { stall->start(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, stall, progressed);
    QObject::connect(reply, &QNetworkReply::downloadProgress, stall, progressed);
    QObject::connect(reply, &QNetworkReply::finished, stall, &QTimer::stop);
    stall->start();

    auto overLimit = [transfer] {
        return "sent a reply over its limit of " + std::to_string(transfer->limit) + " bytes";
    };
    // A declared length past the limit fails before any of the body is read.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, transfer, fail, overLimit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid()) {
            return;
        }
        if (length.toULongLong() > transfer->limit) {
            fail(overLimit());
            return;
        }
        // Room at once for the declared body, so that it is never copied as it grows.
        transfer->body.reserve(static_cast<std::size_t>(length.toULongLong()));
    });
    // The body is taken as it arrives and checked as it is taken: the access manager reads no further than
    // its read buffer ahead of this, so neither its buffer nor one final read grows past the limit.
    auto take = [reply, transfer, fail, overLimit] {
        if (!transfer->failure.empty()) {
            return;
        }
        const qint64 available = reply->bytesAvailable();
        if (transfer->body.size() + static_cast<std::size_t>(available) > transfer->limit) {
            fail(overLimit());
            return;
        }
        const QByteArray chunk = reply->readAll();
        transfer->body.append(chunk.constData(), static_cast<std::size_t>(chunk.size()));
    };
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);

    // Queued: the access manager may report some failures at once, and onDone must not run inside send().
    QObject::connect(
        reply, &QNetworkReply::finished, &m_context,
        [reply, transfer, take] {
            take();
            const platform::HttpResult result = resultOf(*reply, *transfer);
            reply->deleteLater();
            if (transfer->onDone) {
                auto call = std::move(transfer->onDone);
                transfer->onDone = nullptr;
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
