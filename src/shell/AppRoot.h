#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "shell/ExitSequence.h"

#include <string>
#include <vector>

namespace shell {

// The artist app's outermost clip: launch (frame 1, holding the member screen), "start" (frame 2, the hub and
// the exit drawer) and "exit" (frame 3). It holds the app body's shared values.
class AppRoot : public stage::Clip {
public:
    AppRoot();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameLaunch();
    void frameStart();
    void frameExit();
    void onTheme(const std::string& theme);
    void onCompanyNotice(const std::string& notice, const std::string& site);

    ExitSequence m_exit;
};

} // namespace shell
