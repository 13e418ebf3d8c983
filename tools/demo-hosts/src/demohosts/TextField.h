#pragma once

#include "demohosts/FormCodec.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace demohosts {

// Text that comes in from a client, made fit to store and to serve back: every byte sequence that is not
// well-formed UTF-8 (stray continuation bytes, overlong forms, surrogates, code points past U+10FFFF, a
// sequence cut short) becomes U+FFFD, and NUL and the other C0 controls except tab, line feed and carriage
// return are dropped. Replacing rather than refusing keeps a fan's comment with one bad byte.
std::string validText(std::string_view text);

// At most maxBytes of valid UTF-8 text, cut before the character that would not fit whole.
std::string cutText(std::string_view text, std::size_t maxBytes);

// validText on every name and value; two names that clean to one keep the later value.
FormFields validFields(const FormFields& fields);

} // namespace demohosts
