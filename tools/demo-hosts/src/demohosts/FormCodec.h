#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace demohosts {

// The form encoding the app and the hosts speak: name=value pairs joined by "&", names and values
// percent-escaped. Encoding escapes everything but the unreserved characters, so a space is "%20"
// and a "+" is "%2B"; decoding also takes a bare "+" as a space, as browsers send it.
using FormFields = std::map<std::string, std::string>;
using FormPairs = std::vector<std::pair<std::string, std::string>>;

std::string percentEncode(std::string_view text);
std::string percentDecode(std::string_view text, bool plusIsSpace);

std::string encodeForm(const FormPairs& pairs);
// Later duplicates of a name win, as in the app's own decoder.
FormFields decodeForm(std::string_view body);
// Whether a body is a form list at all: at least one pair with "=".
bool looksLikeForm(std::string_view body);

} // namespace demohosts
