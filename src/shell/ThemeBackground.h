#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/TickTimer.h"

#include <string>
#include <vector>

namespace shell {

// The colour theme behind every screen: one frame per theme. Until a theme is named it goes round its frames,
// each held for kHoldMs: stepped at the stage's frame rate the bands would flash six times a second, past
// the three flashes a second that can set off a seizure.
class ThemeBackground : public stage::Clip {
public:
    static constexpr int kHoldMs = 1000;

    ThemeBackground();
    // Its frames are all art; it looks up no control.
    static std::vector<stage::ControlRequirement> requiredControls() { return {}; }

    // Stops on the theme's frame; a theme the background lacks is logged by the move and the loop goes on.
    void showTheme(const std::string& theme);
    bool isLooping() const { return m_loop.isRunning(); }

private:
    void startLoop();
    void showNextFrame();

    stage::TickTimer m_loop;
    bool m_themeShown = false;
};

} // namespace shell
