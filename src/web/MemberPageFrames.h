#pragma once

#include "platform/stage/ClipRegistry.h"
#include "web/PageViewer.h"

#include <string>
#include <vector>

namespace stage {
class Clip;
}

namespace web {

// The two frames of a member page of one kind, for the screen that owns it: frame 1 waits for the artist id
// (filled with the album and artist names from the hub's copies), frame 2 shows the page in the page viewer,
// and closing it moves the hub to its menu. The page's values apnam and typp, which name it in its link, are
// the layout's.
class MemberPageFrames {
public:
    MemberPageFrames(stage::Clip& screen, std::string kind);
    static std::vector<stage::ControlRequirement> requiredControls();

private:
    void frameWaiting();
    void framePage();

    stage::Clip& m_screen;
    std::string m_kind;
    PageViewer m_viewer;
};

} // namespace web
