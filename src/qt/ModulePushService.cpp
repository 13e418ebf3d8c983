/*
 * Starts push from a whenLoaded() callback: the first start that finds both an engine and an
 * access manager makes the service, and later starts reuse it.
 */
#include "qt/ModulePushService.h"

#include "qt/NetworkEngine.h"
#include "qt/NetworkModule.h"

#include <QMetaObject>

namespace qtplatform {

void ModulePushService::start(const std::string& senderId, bool receiveTokenInApp,
                              platform::PushEvents events) {
    m_module.whenLoaded(
        [this, senderId, receiveTokenInApp, events = std::move(events)](NetworkEngine* engine) {
            // Asked for only inside the callback, because manager() loads the module even while it
            // is held.
            QNetworkAccessManager* manager = m_module.manager();
            if (!engine || !manager) {
                if (events.registrationFailed) {
                    // Queued with its own copy of the reason, so that registrationFailed does not
                    // run inside start() when the module was already refused.
                    QMetaObject::invokeMethod(
                        &m_context,
                        [failed = events.registrationFailed, why = "no network: " + m_module.refusal()] {
                            failed("network", why);
                        },
                        Qt::QueuedConnection);
                }
                return;
            }
            if (!m_push) {
                m_push = engine->createPushService(*manager, m_provider, m_log);
            }
            m_push->start(senderId, receiveTokenInApp, events);
        });
}

} // namespace qtplatform
