/*
 * Registers with the provider by an HTTP POST, then holds a long GET open and turns the
 * server-sent events on it into notification callbacks. start() posts the sender id,
 * onRegistered() keeps the token and calls listen(), and onStreamData() cuts the arriving bytes
 * into events for dispatch(). A stream that ends, by the provider or by an abort made here, comes
 * out at onStreamEnded(), which plans the next listen() unless the service is being destroyed.
 */
#include "qt/network/QtPushService.h"

#include "qt/ReplyReadBuffer.h"

#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

namespace qtplatform {
namespace {

constexpr int kReconnectDelayMs = 5000;

// Trimming matters for the last field: "status=ok&token=abc" with a newline after it would
// otherwise give a token that ends in the newline.
QUrlQuery formOf(const QByteArray& body) {
    return QUrlQuery(QString::fromUtf8(body.trimmed()));
}

std::string valueOf(const QUrlQuery& form, const char* key) {
    // QUrlQuery leaves "+" as it is; the provider encodes spaces as %20.
    return form.queryItemValue(QString::fromLatin1(key), QUrl::FullyDecoded).toStdString();
}

} // namespace

QtPushService::QtPushService(QNetworkAccessManager& manager, std::string providerBaseUrl,
                             platform::DebugLog& log)
    : m_manager(manager), m_provider(std::move(providerBaseUrl)), m_log(log) {
    m_silence.setSingleShot(true);
    QObject::connect(&m_silence, &QTimer::timeout, &m_context, [this] {
        if (m_stream) {
            m_log.write("push", "the notification stream was silent for " +
                                    std::to_string(m_silenceTimeoutMs) + " ms; closing it");
            m_stream->abort();
        }
    });
}

QtPushService::~QtPushService() {
    // Set before the abort, which leads to onStreamEnded() and would otherwise plan another
    // listen().
    m_stopping = true;
    if (m_stream) {
        m_stream->abort();
    }
}

void QtPushService::start(const std::string& senderId, bool /*receiveTokenInApp*/,
                          platform::PushEvents events) {
    m_events = std::move(events);
    if (!isSupported()) {
        return;
    }
    QNetworkRequest request(QUrl(QString::fromStdString(m_provider + "/register")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    const QByteArray body = "sender=" + QUrl::toPercentEncoding(QString::fromStdString(senderId));
    QNetworkReply* reply = m_manager.post(request, body);
    reply->setReadBufferSize(kReplyReadBufferBytes);
    QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this, reply] {
        if (reply->bytesAvailable() > kMaxRegistrationBytes) {
            m_log.write("push", "the registration reply passed " + std::to_string(kMaxRegistrationBytes) +
                                    " bytes; aborted");
            // The aborted reply still finishes, with an error, so onRegistered() reports the
            // failure.
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &m_context, [this, reply] { onRegistered(reply); });
}

// A failed request gives the numeric Qt error as its id, for example "5" for an aborted reply; a
// reply without status=ok or without a token gives the provider's own error_id and message.
// Neither is tried again here.
void QtPushService::onRegistered(QNetworkReply* reply) {
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        if (m_events.registrationFailed) {
            m_events.registrationFailed(std::to_string(static_cast<int>(reply->error())),
                                        reply->errorString().toStdString());
        }
        return;
    }
    const QUrlQuery form = formOf(reply->readAll());
    if (valueOf(form, "status") != "ok" || valueOf(form, "token").empty()) {
        if (m_events.registrationFailed) {
            m_events.registrationFailed(valueOf(form, "error_id"), valueOf(form, "message"));
        }
        return;
    }
    m_token = valueOf(form, "token");
    if (m_events.tokenRegistered) {
        m_events.tokenRegistered(m_token);
    }
    listen();
}

void QtPushService::listen() {
    if (m_stopping || m_token.empty()) {
        return;
    }
    QUrl url(QString::fromStdString(m_provider + "/events"));
    QUrlQuery query;
    // Encoded beforehand because QUrlQuery would send a "+" as it is: "a+b" goes out as "a%2Bb".
    query.addQueryItem("token", QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(m_token))));
    url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/event-stream");
    // Half an event left from the previous stream must not be joined to the first one of this
    // stream.
    m_buffer.clear();
    m_stream = m_manager.get(request);
    m_stream->setReadBufferSize(kReplyReadBufferBytes);
    QObject::connect(m_stream, &QNetworkReply::readyRead, &m_context, [this] { onStreamData(); });
    QObject::connect(m_stream, &QNetworkReply::finished, &m_context, [this] { onStreamEnded(); });
    // Runs from the request on, so a provider that connects but sends nothing is caught too.
    m_silence.start(m_silenceTimeoutMs);
}

void QtPushService::onStreamData() {
    if (!m_stream) {
        return;
    }
    m_silence.start(m_silenceTimeoutMs);
    m_buffer += m_stream->readAll();
    // Done on the whole buffer, so a "\r\n" split between two reads is found once its second half
    // arrives.
    m_buffer.replace("\r\n", "\n");
    // A blank line ends an event; what follows the last one waits in the buffer for the next read.
    // "event: notification\ndata: payload=7\n\n" gives the name "notification" and the data
    // "payload=7".
    for (qsizetype end = m_buffer.indexOf("\n\n"); end >= 0; end = m_buffer.indexOf("\n\n")) {
        const QByteArray block = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        QByteArray eventName = "message";
        QByteArray data;
        for (const QByteArray& line : block.split('\n')) {
            if (line.startsWith("event:")) {
                eventName = line.mid(6).trimmed();
            } else if (line.startsWith("data:")) {
                data += line.mid(5).trimmed();
            }
        }
        dispatch(eventName, data);
    }
    // Only the unfinished tail is left here, so many short events arriving together do not add up
    // to the limit.
    if (m_buffer.size() > kMaxEventBytes) {
        m_log.write("push",
                    "an event passed " + std::to_string(kMaxEventBytes) + " bytes; closing the stream");
        m_buffer.clear();
        m_stream->abort();
    }
}

void QtPushService::onStreamEnded() {
    m_silence.stop();
    if (m_stream) {
        m_stream->deleteLater();
        m_stream = nullptr;
    }
    if (m_stopping) {
        return;
    }
    // The event stream is a connection that lives as long as the app; when the provider drops it, come back.
    m_log.write("push", "notification stream ended; listening again shortly");
    QTimer::singleShot(kReconnectDelayMs, &m_context, [this] { listen(); });
}

void QtPushService::dispatch(const QByteArray& eventName, const QByteArray& data) {
    if (eventName != "notification") {
        return;
    }
    // The data is itself a form: "title=Hi%20there" gives the title "Hi there", and a missing
    // field comes out empty.
    const QUrlQuery form = formOf(data);
    platform::PushNotification notification{valueOf(form, "payload"), valueOf(form, "badge"),
                                            valueOf(form, "title"), valueOf(form, "alert")};
    if (m_events.notificationInForeground) {
        m_events.notificationInForeground(notification);
    }
}

} // namespace qtplatform
