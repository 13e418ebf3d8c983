/*
 * Routes both creation calls through one constructor call.
 */
#include "qt/QtSoundFactory.h"

namespace qtplatform {

QtSoundFactory::QtSoundFactory(SongSource& songs, QtSoundControl& control)
    : m_songs(songs), m_control(control) {}

std::unique_ptr<platform::Sound> QtSoundFactory::createSound() {
    return createQtSound();
}

std::unique_ptr<QtSound> QtSoundFactory::createQtSound() {
    // The list goes in as a weak_ptr, so a sound does not keep it alive.
    return std::make_unique<QtSound>(m_songs, m_control, m_live);
}

} // namespace qtplatform
