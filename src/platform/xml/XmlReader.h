#pragma once

#include "platform/xml/XmlElement.h"

#include <optional>
#include <string_view>

namespace platform {

// Reads an XML document into a tree of XmlElement.
//
// Contract:
// - parse() gives the document's root element, or nothing when the text is not well-formed XML, holds no
//   element, or nests elements deeper than kMaxDepth.
// - Only the five predefined entities and numeric character references are decoded. A document type
//   declaration is skipped, never read: entities it declares are not expanded and nothing external (files,
//   URLs) is ever loaded, so a feed cannot make the reader fetch or read anything.
class XmlReader {
public:
    static constexpr int kMaxDepth = 256;

    static std::optional<XmlElement> parse(std::string_view text);
};

} // namespace platform
