#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// One element of a parsed document, owning its children. Texts are UTF-8 with entities and character
// references already decoded.
class XmlElement {
public:
    XmlElement() = default;
    explicit XmlElement(std::string name) : m_name(std::move(name)) {}

    const std::string& name() const { return m_name; }
    // The attribute's value, or empty text when the element has no such attribute.
    std::string attribute(std::string_view name) const;
    bool hasAttribute(std::string_view name) const;
    // The element's own text: its direct text and CDATA children joined, without the text of child elements.
    const std::string& text() const { return m_text; }
    const std::vector<XmlElement>& children() const { return m_children; }
    // The first direct child element of that name, or nullptr.
    const XmlElement* child(std::string_view name) const;
    // Every descendant element with that name, in document order; matches nested inside matches are included.
    std::vector<const XmlElement*> descendants(std::string_view name) const;

    // Building, for the reader.
    void addAttribute(std::string name, std::string value) {
        m_attributes.emplace_back(std::move(name), std::move(value));
    }
    void appendText(std::string_view text) { m_text += text; }
    XmlElement& addChild(XmlElement child);

private:
    void collect(std::string_view name, std::vector<const XmlElement*>& out) const;

    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::string m_text;
    std::vector<XmlElement> m_children;
};

} // namespace platform
