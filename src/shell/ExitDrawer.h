#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/ModalDrawer.h"
#include "platform/stage/PanelMotion.h"

#include <string>
#include <vector>

namespace shell {

// The drawer of the app's way out: closed on frame 1 (and 17), opening over 2-8, open on 9, closing over
// 10-16 (its `panel` grows from and shrinks to the layout's closed rectangle); frame 18 hands over to the
// exit sequence.
class ExitDrawer : public stage::Clip {
public:
    ExitDrawer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameClosed();

    stage::PanelMotion m_panel;
    stage::ModalDrawer m_modal{*this};
};

} // namespace shell
