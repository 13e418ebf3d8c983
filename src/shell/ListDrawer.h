#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/ModalDrawer.h"
#include "platform/stage/PanelMotion.h"

#include <string>
#include <vector>

namespace shell {

// The hub menu's drawer of lists: closed on frame 1, opening through frames 2 to 6 (its `panel` grows from
// the layout's closed rectangle), open on frame 7 with the album list, the store and the way out, each of
// which moves the hub.
class ListDrawer : public stage::Clip {
public:
    ListDrawer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    stage::PanelMotion m_panel;
    stage::ModalDrawer m_modal{*this};
};

} // namespace shell
