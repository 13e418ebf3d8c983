#pragma once

#include "platform/DebugLog.h"
#include "platform/NetworkStatus.h"

#include <QMetaObject>

namespace qtplatform {

// The system's reachability through QNetworkInformation, on whichever backend the system offers
// (NetworkManager over D-Bus, or GLib's network monitor). Where none loads, it never reports, as the contract
// allows.
class QtNetworkStatus : public platform::NetworkStatus {
public:
    explicit QtNetworkStatus(platform::DebugLog& log);
    ~QtNetworkStatus() override;
    QtNetworkStatus(const QtNetworkStatus&) = delete;
    QtNetworkStatus& operator=(const QtNetworkStatus&) = delete;

    void setOnReachable(std::function<void()> onReachable) override;

private:
    void watch();

    platform::DebugLog& m_log;
    std::function<void()> m_onReachable;
    QMetaObject::Connection m_connection;
    bool m_tried = false;
    bool m_wasReachable = true;
};

} // namespace qtplatform
