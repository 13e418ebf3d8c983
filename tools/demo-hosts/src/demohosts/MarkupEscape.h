#pragma once

#include <string>
#include <string_view>

namespace demohosts {

// Escapes the five characters that carry meaning in HTML and XML text and attribute values.
std::string escapeMarkup(std::string_view text);

} // namespace demohosts
