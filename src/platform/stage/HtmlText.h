#pragma once

#include <string>
#include <string_view>

namespace stage {

// Turns every run of white space (spaces, tabs, line breaks) into one space, as rich texts are shown.
std::string collapseWhiteSpace(std::string_view text);

// The text a reader sees in a piece of HTML: tags dropped, <br> and paragraph ends as line breaks, white
// space collapsed, the common entities and numeric character references decoded.
std::string htmlToPlainText(std::string_view html);

} // namespace stage
