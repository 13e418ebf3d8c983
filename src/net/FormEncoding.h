#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace net {

using FormFields = std::vector<std::pair<std::string, std::string>>;

// Escapes every byte but the unreserved A-Z a-z 0-9 "-" "." "_" "~" as %XX, so that "+", "&", "=", "*", "/"
// and spaces inside a value can never be read as structure. Non-ASCII text goes as its UTF-8 bytes.
std::string percentEncode(std::string_view text);

// Decodes %XX escapes; "+" is a space when plusIsSpace. A "%" not followed by two hex digits stays as it is.
std::string percentDecode(std::string_view text, bool plusIsSpace);

// name=value pairs joined by "&", names and values percent-escaped.
std::string encodeForm(const FormFields& fields);

} // namespace net
