/*
 * Finds attributes, children and descendants of an XML element by exact name, scanning in stored
 * order. Elements are returned as pointers or references into the tree, not as copies.
 */
#include "platform/xml/XmlElement.h"

namespace platform {

std::string XmlElement::attribute(std::string_view name) const {
    for (const auto& [key, value] : m_attributes) {
        if (key == name) {
            return value;
        }
    }
    // A missing attribute reads like an empty one; hasAttribute() tells them apart.
    return {};
}

bool XmlElement::hasAttribute(std::string_view name) const {
    for (const auto& attribute : m_attributes) {
        if (attribute.first == name) {
            return true;
        }
    }
    return false;
}

const XmlElement* XmlElement::child(std::string_view name) const {
    for (const auto& c : m_children) {
        if (c.m_name == name) {
            return &c;
        }
    }
    return nullptr;
}

std::vector<const XmlElement*> XmlElement::descendants(std::string_view name) const {
    std::vector<const XmlElement*> out;
    for (const auto& c : m_children) {
        // Collecting starts at the children, so this element is not listed even if its own name
        // matches.
        c.collect(name, out);
    }
    return out;
}

void XmlElement::collect(std::string_view name, std::vector<const XmlElement*>& out) const {
    // A match is added before its own children are searched, so outer elements precede nested
    // ones.
    if (m_name == name) {
        out.push_back(this);
    }
    for (const auto& c : m_children) {
        c.collect(name, out);
    }
}

XmlElement& XmlElement::addChild(XmlElement child) {
    m_children.push_back(std::move(child));
    return m_children.back();
}

} // namespace platform
