#pragma once

#include "platform/DebugLog.h"
#include "platform/PushService.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <string>

namespace qtplatform {

// Push on the desktop through a provider over HTTP: registering with the sender id returns a device token,
// and notifications for that token arrive as server-sent events. Without a provider push is unsupported.
// Notifications are reported to the app, which shows them to the fan (platform::DesktopNotifications).
//
// The provider is outside input like any host: an event longer than kMaxEventBytes, a registration reply
// longer than kMaxRegistrationBytes, or a stream silent for longer than silenceTimeout() (the provider sends
// a keep-alive every 15 s) ends the stream (or fails the registration) with a debug-log line; a stream that
// ends is opened again after a few seconds.
class QtPushService : public platform::PushService {
public:
    static constexpr qsizetype kMaxEventBytes = 64 * 1024;
    static constexpr qint64 kMaxRegistrationBytes = 4 * 1024;
    static constexpr int kDefaultSilenceTimeoutMs = 45000;

    QtPushService(QNetworkAccessManager& manager, std::string providerBaseUrl, platform::DebugLog& log);
    ~QtPushService() override;

    bool isSupported() const override { return !m_provider.empty(); }
    bool notificationsAvailable() const override { return true; }
    void start(const std::string& senderId, bool receiveTokenInApp, platform::PushEvents events) override;
    // Applies to streams opened later.
    void setSilenceTimeout(int ms) { m_silenceTimeoutMs = ms; }

private:
    void onRegistered(QNetworkReply* reply);
    void listen();
    void onStreamData();
    void onStreamEnded();
    void dispatch(const QByteArray& eventName, const QByteArray& data);

    QNetworkAccessManager& m_manager;
    std::string m_provider;
    platform::DebugLog& m_log;
    platform::PushEvents m_events;
    std::string m_token;
    QPointer<QNetworkReply> m_stream;
    QByteArray m_buffer;
    QObject m_context;
    QTimer m_silence;
    int m_silenceTimeoutMs = kDefaultSilenceTimeoutMs;
    bool m_stopping = false;
};

} // namespace qtplatform
