/*
 * Decides whether a wrapped callback may still run, from a weak pointer to its clip and a showing
 * serial.
 */
#include "platform/stage/CallbackScope.h"

#include "platform/stage/Clip.h"

namespace stage {

CallbackScope CallbackScope::ofClip(const Clip& clip) {
    // shared_from_this() needs a clip already owned by a shared_ptr, so not one under
    // construction.
    return CallbackScope(std::static_pointer_cast<const Clip>(clip.shared_from_this()), 0);
}

CallbackScope CallbackScope::ofShowing(const Clip& clip) {
    return CallbackScope(std::static_pointer_cast<const Clip>(clip.shared_from_this()), clip.showingSerial());
}

bool CallbackScope::isLive() const {
    return lockIfLive() != nullptr;
}

std::shared_ptr<const Clip> CallbackScope::lockIfLive() const {
    auto clip = m_clip.lock();
    if (!clip) {
        return nullptr;
    }
    // Serial 0 skips the showing test, so a whole-life scope stays live off the stage.
    if (m_serial != 0 && (!clip->isOnStage() || clip->showingSerial() != m_serial)) {
        return nullptr;
    }
    return clip;
}

} // namespace stage
