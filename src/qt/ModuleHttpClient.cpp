/*
 * Sends each request from a whenLoaded() callback, which may run inside send() or later, through
 * the HTTP client the module shares.
 */
#include "qt/ModuleHttpClient.h"

#include "qt/NetworkHttpClient.h"
#include "qt/NetworkModule.h"

#include <QMetaObject>

namespace qtplatform {

void ModuleHttpClient::send(const platform::HttpRequest& request,
                            std::function<void(const platform::HttpResult&)> onDone) {
    m_module.whenLoaded([this, request, onDone = std::move(onDone)](NetworkEngine*) mutable {
        if (NetworkHttpClient* client = m_module.http()) {
            client->send(request, std::move(onDone));
            return;
        }
        platform::HttpResult failed;
        failed.error = "no network: " + m_module.refusal();
        // Queued because, with a module already refused, this callback runs inside send() and
        // onDone would be called before send() returned.
        QMetaObject::invokeMethod(
            &m_context, [failed, onDone = std::move(onDone)] { onDone(failed); }, Qt::QueuedConnection);
    });
}

} // namespace qtplatform
