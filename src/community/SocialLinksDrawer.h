#pragma once

#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/ModalDrawer.h"
#include "platform/stage/PanelMotion.h"

#include <string>
#include <vector>

namespace community {

// A drop-down drawer of the artist's pages elsewhere on the web: closed (1), opening (2-4), open (5),
// closing (6 to the end, then closed again). Every opening asks the app services host for the links; a
// "ready" reply gives each of the seven buttons its address, which a press opens in the system browser. A
// button whose key is missing or empty in the reply (or that has had no "ready" reply yet) does nothing and
// looks disabled; a button keeps the address of the last "ready" reply.
class SocialLinksDrawer : public stage::Clip {
public:
    struct Link {
        const char* button;
        const char* key;
    };
    static const std::vector<Link>& links();

    SocialLinksDrawer();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameClosed();
    void frameOpen();
    void frameClosing();
    void wireLinks();
    void linksArrived(const std::vector<std::string>& addresses);

    stage::PanelMotion m_panel;
    stage::ModalDrawer m_modal{*this};
    // The address of each button, in the order of links(); empty: no usable address.
    std::vector<std::string> m_addresses;
};

} // namespace community
