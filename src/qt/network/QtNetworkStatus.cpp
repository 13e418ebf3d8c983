/*
 * Calls a stored function when the system's network goes from unreachable to reachable. Setting
 * the function starts the watch, and the signal handler compares each new state with the last one
 * in m_wasReachable.
 */
#include "qt/network/QtNetworkStatus.h"

#include <QNetworkInformation>

namespace qtplatform {

namespace {

bool isReachable(QNetworkInformation::Reachability reachability) {
    // Local, Disconnected and Unknown count as unreachable. Local to Online is thus a return,
    // while Online to Site is no change.
    return reachability == QNetworkInformation::Reachability::Online ||
           reachability == QNetworkInformation::Reachability::Site;
}

} // namespace

QtNetworkStatus::QtNetworkStatus(platform::DebugLog& log) : m_log(log) {}

QtNetworkStatus::~QtNetworkStatus() {
    // The handler captures this and was connected without a context object, so nothing else would
    // drop it when this object goes.
    QObject::disconnect(m_connection);
}

void QtNetworkStatus::setOnReachable(std::function<void()> onReachable) {
    m_onReachable = std::move(onReachable);
    if (m_onReachable) {
        watch();
    }
}

// The backend is loaded on the first watcher only: an app that never loses the hosts pays nothing for it.
void QtNetworkStatus::watch() {
    if (m_tried) {
        return;
    }
    // Set before loading, so a failed attempt is not repeated or logged again.
    m_tried = true;
    if (!QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability)) {
        m_log.write("net", "the system's network status is not available");
        return;
    }
    QNetworkInformation* info = QNetworkInformation::instance();
    // Starting from the present state means a network that is already up must first be lost before
    // the function is called.
    m_wasReachable = isReachable(info->reachability());
    m_connection = QObject::connect(info, &QNetworkInformation::reachabilityChanged,
                                    [this](QNetworkInformation::Reachability reachability) {
                                        const bool reachable = isReachable(reachability);
                                        const bool cameBack = reachable && !m_wasReachable;
                                        m_wasReachable = reachable;
                                        if (cameBack && m_onReachable) {
                                            m_log.write("net", "the system reports the network back");
                                            // A copy is called because the function may itself
                                            // call setOnReachable, which would replace the stored
                                            // one while it runs.
                                            auto onReachable = m_onReachable;
                                            onReachable();
                                        }
                                    });
}

} // namespace qtplatform
