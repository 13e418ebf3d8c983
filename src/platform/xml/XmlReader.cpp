#include "platform/xml/XmlReader.h"

#include <pugixml.hpp>

namespace platform {

namespace {

// Copies one pugixml element and its subtree; false when the document nests too deep for the tree.
bool copyElement(const pugi::xml_node& source, XmlElement& target, int depth) {
    if (depth > XmlReader::kMaxDepth) {
        return false;
    }
    for (const pugi::xml_attribute& attribute : source.attributes()) {
        target.addAttribute(attribute.name(), attribute.value());
    }
    for (const pugi::xml_node& node : source.children()) {
        switch (node.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            target.appendText(node.value());
            break;
        case pugi::node_element: {
            XmlElement& child = target.addChild(XmlElement(node.name()));
            if (!copyElement(node, child, depth + 1)) {
                return false;
            }
            break;
        }
        default:
            break;
        }
    }
    return true;
}

} // namespace

std::optional<XmlElement> XmlReader::parse(std::string_view text) {
    pugi::xml_document document;
    // parse_default keeps CDATA and decodes entities; the DOCTYPE, when present, is skipped.
    const pugi::xml_parse_result result =
        document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_auto);
    if (!result) {
        return std::nullopt;
    }
    const pugi::xml_node rootNode = document.document_element();
    if (!rootNode) {
        return std::nullopt;
    }
    XmlElement root(rootNode.name());
    if (!copyElement(rootNode, root, 1)) {
        return std::nullopt;
    }
    return root;
}

} // namespace platform
