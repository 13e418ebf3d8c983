#include "qt/QtSoundFactory.h"

namespace qtplatform {

QtSoundFactory::QtSoundFactory(QNetworkAccessManager& network, QtSoundControl& control)
    : m_network(network), m_control(control) {}

std::unique_ptr<platform::Sound> QtSoundFactory::createSound() {
    return createQtSound();
}

std::unique_ptr<QtSound> QtSoundFactory::createQtSound() {
    return std::make_unique<QtSound>(m_network, m_control, m_live);
}

} // namespace qtplatform
