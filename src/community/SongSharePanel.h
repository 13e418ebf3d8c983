#pragma once

#include "net/ServiceRequest.h"
#include "platform/stage/Clip.h"
#include "platform/stage/ClipRegistry.h"
#include "platform/stage/PanelMotion.h"

#include <string>
#include <vector>

namespace community {

// Beside the album's song list: offered when the app services host has share media for the song being
// played, it drops down to show the song's share text.
//
// Frame 1 asks whether sharing is offered; frame 2 ("offered") shows `shar`; frames 3 to 10 ("opening")
// open the panel; frame 11 ("open") fetches the share text, every opening anew, and offers `ext`; frames 12
// to 19 ("closing") close it; frame 20 goes back to frame 1, which asks again.
class SongSharePanel : public stage::Clip {
public:
    SongSharePanel();
    static std::vector<stage::ControlRequirement> requiredControls();
    static std::vector<std::string> requiredLabels();

private:
    void frameChecking();
    void frameOffered();
    void frameOpening();
    void frameOpen();
    void frameClosing();
    void frameAgain();
    net::ServiceRequest shareRequest(const char* requester);

    stage::PanelMotion m_sheet;
};

} // namespace community
