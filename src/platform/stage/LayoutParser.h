#pragma once

#include "platform/stage/Layout.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

// Reads the layout format of layouts/*.layout. One file describes one clip class:
//
//   # a comment
//   clip MemberScreen frames=11 [autoplay] [back=exx,bacc]
//   label 3 login
//   text status_txt frames=3-5 at=40,520 size=400,24 style=message text="..."
//   input email frames=3 at=40,300 size=400,36 style=field [password]
//   button submit_btn frames=3 at=40,600 size=180,44 text="Log in" fill=#d04a2a radius=6
//   clip myBG frames=all at=0,0 class=ThemeBackground
//   rect - frames=2-9 at=0,0 size=480,800 fill=#202028
//   advert advert frames=1 at=-891.65,243.4 size=404,110
//   value lat frames=all text="0"
//
// Which words start a control line, and which keys and flags each kind takes, is the kinds table
// (ControlKinds.h); anything else on a line is an error, as is a number that is not finite.
// A styles file holds only `style NAME key=value...` lines. Quoted values may use \" \\ \n and ${SETTING}
// placeholders, which take the value of a build setting. Controls are drawn in the order they are listed.
struct LayoutParseResult {
    std::optional<ClipLayout> clip;
    std::map<std::string, TextStyle> styles;
    std::vector<std::string> errors;
};

LayoutParseResult parseLayout(std::string_view text, const std::string& sourceName,
                              const std::map<std::string, std::string>& settings = {});

} // namespace stage
