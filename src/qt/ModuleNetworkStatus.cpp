/*
 * Creates the module's status once, inside whenLoaded(), and gives later callbacks to that same
 * object.
 */
#include "qt/ModuleNetworkStatus.h"

#include "qt/NetworkEngine.h"
#include "qt/NetworkModule.h"

namespace qtplatform {

void ModuleNetworkStatus::setOnReachable(std::function<void()> onReachable) {
    // Clearing a watch that never started needs no module.
    if (!onReachable && !m_watched) {
        return;
    }
    // Set before the module answers, so that a clear arriving while it is held queues behind the
    // watch it must undo.
    m_watched = true;
    m_module.whenLoaded([this, onReachable = std::move(onReachable)](NetworkEngine* engine) mutable {
        if (!engine) {
            return;
        }
        if (!m_status) {
            m_status = engine->createNetworkStatus(m_log);
        }
        m_status->setOnReachable(std::move(onReachable));
    });
}

} // namespace qtplatform
