#pragma once

#include "ads/DevicePosition.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/ModalDrawer.h"
#include "platform/stage/PanelMotion.h"

#include <string>
#include <vector>

namespace community {

// A panel that drops down with the member network's news: closed (1 and 10), opening (2-4), open (5),
// closing (6-9). Every opening asks for the news anew; a "ready" reply puts its text into `info`. The device
// position is followed into `lat` and `lon` from the first closed frame on; the news request does not send
// it.
class NewsPanel : public stage::Clip {
public:
    NewsPanel();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameClosed();
    void frameOpen();
    void frameClosing();

    stage::PanelMotion m_panel;
    stage::ModalDrawer m_modal{*this};
    ads::DevicePosition m_position;
};

} // namespace community
