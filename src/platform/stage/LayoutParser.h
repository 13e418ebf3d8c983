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
//   rect panel frames=2-9 at=0,600 size=480,200 fill=#24242e closed=0,800,480,0
//   list songs at=20,100 size=400,240 row-height=24
//   list tracks at=0,120 size=480,560 row=TrackRow row-height=80 elastic
//   clip wall at=20,100 size=440,300 class=ScrollView content=CommentText elastic
//   scrollbar wall_bar at=462,100 size=10,300 target=wall
//   clip channel frames=5 at=0,0 class=ChannelPlayer return-to=advert
//   rect list_window at=0,120 size=480,560 row-x=10 first-row-y=5 row-spacing=100
//
// A `closed` rectangle is where a PanelMotion's panel starts; a list with a `row` class is a RowList of
// those clips, one without a text-row ListControl; `content` and `elastic` are for scroll views;
// `return-to` is the label of this clip a child goes back to (Clip::returnToParent); a rect with row keys is
// the window of a KineticList that names it.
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
