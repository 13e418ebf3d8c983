#include "shell/ThemeBackground.h"

namespace shell {

ThemeBackground::ThemeBackground() : m_loop(*this) {
    onFrame(1, [this] {
        stop();
        startLoop();
    });
}

void ThemeBackground::startLoop() {
    if (!m_themeShown && !m_loop.isRunning()) {
        m_loop.start([this](int) { showNextFrame(); }, 0, kHoldMs);
    }
}

void ThemeBackground::showNextFrame() {
    gotoAndStop(currentFrame() >= totalFrames() ? 1 : currentFrame() + 1);
}

void ThemeBackground::showTheme(const std::string& theme) {
    m_loop.stop();
    // Set first: the move runs the frame's set-up, which must not start the loop again.
    m_themeShown = true;
    gotoAndStop(theme);
    if (currentLabel() != theme) {
        m_themeShown = false;
        startLoop();
    }
}

} // namespace shell
