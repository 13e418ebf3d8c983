#pragma once

#include "platform/DebugLog.h"
#include "platform/PushService.h"

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>

#include <string>

namespace qtplatform {

// Push on the desktop through a provider over HTTP: registering with the sender id returns a device token,
// and notifications for that token arrive as server-sent events. Without a provider push is unsupported.
// Notifications are shown as a desktop notification where the desktop offers a tray, and always reported.
class QtPushService : public platform::PushService {
public:
    QtPushService(QNetworkAccessManager& manager, std::string providerBaseUrl, platform::DebugLog& log);
    ~QtPushService() override;

    bool isSupported() const override { return !m_provider.empty(); }
    bool notificationsAvailable() const override { return true; }
    void start(const std::string& senderId, bool receiveTokenInApp, platform::PushEvents events) override;

private:
    void onRegistered(QNetworkReply* reply);
    void listen();
    void onStreamData();
    void onStreamEnded();
    void dispatch(const QByteArray& eventName, const QByteArray& data);
    void showOnDesktop(const platform::PushNotification& notification);

    QNetworkAccessManager& m_manager;
    std::string m_provider;
    platform::DebugLog& m_log;
    platform::PushEvents m_events;
    std::string m_token;
    QPointer<QNetworkReply> m_stream;
    QByteArray m_buffer;
    QObject m_context;
    bool m_stopping = false;
};

} // namespace qtplatform
