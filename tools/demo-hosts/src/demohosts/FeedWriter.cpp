/*
 * Builds XML text by appending to one string, with m_open as the stack of open elements that sets
 * the indent and the closing tags. Text values are escaped, but element names are written as
 * given, so callers must pass valid ones.
 */
#include "demohosts/FeedWriter.h"

#include "demohosts/MarkupEscape.h"

namespace demohosts {

FeedWriter::FeedWriter(std::string rootName) {
    m_xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    m_xml += "<" + rootName + ">\n";
    m_open.push_back(std::move(rootName));
}

void FeedWriter::openGroup(const std::string& name) {
    m_xml += std::string(m_open.size() * 2, ' ') + "<" + name + ">\n";
    m_open.push_back(name);
}

void FeedWriter::closeGroup() {
    // The root stays on the stack, so surplus calls do nothing and finish() can still read its
    // name.
    if (m_open.size() <= 1)
        return;
    const std::string name = m_open.back();
    m_open.pop_back();
    m_xml += std::string(m_open.size() * 2, ' ') + "</" + name + ">\n";
}

void FeedWriter::element(const std::string& name, const std::string& text) {
    m_xml += std::string(m_open.size() * 2, ' ') + "<" + name + ">" + escape(text) + "</" + name + ">\n";
}

void FeedWriter::song(const Children& children) {
    const std::string indent(m_open.size() * 2, ' ');
    m_xml += indent + "<Song>\n";
    for (const auto& [name, value] : children)
        m_xml += indent + "  <" + name + ">" + escape(value) + "</" + name + ">\n";
    m_xml += indent + "</Song>\n";
}

std::string FeedWriter::finish() {
    while (m_open.size() > 1)
        closeGroup();
    m_xml += "</" + m_open.front() + ">\n";
    // Moves the text out, so the writer is spent after this call.
    return std::move(m_xml);
}

std::string FeedWriter::escape(std::string_view text) {
    return escapeMarkup(text);
}

} // namespace demohosts
