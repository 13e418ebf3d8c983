#include "platform/stage/LayoutLibrary.h"

#include "platform/stage/LayoutParser.h"

namespace stage {

void LayoutLibrary::add(std::string_view text, const std::string& sourceName,
                        const std::map<std::string, std::string>& settings) {
    auto parsed = parseLayout(text, sourceName, settings);
    m_errors.insert(m_errors.end(), parsed.errors.begin(), parsed.errors.end());
    for (auto& [name, style] : parsed.styles) {
        m_styles[name] = style;
    }
    if (parsed.clip) {
        const std::string name = parsed.clip->className;
        if (m_clips.count(name)) {
            m_errors.push_back(sourceName + ": clip " + name + " is described twice");
            return;
        }
        m_clips.emplace(name, std::move(*parsed.clip));
    }
}

const ClipLayout* LayoutLibrary::find(const std::string& className) const {
    auto it = m_clips.find(className);
    return it == m_clips.end() ? nullptr : &it->second;
}

const TextStyle& LayoutLibrary::style(const std::string& name) const {
    auto it = m_styles.find(name);
    return it == m_styles.end() ? m_defaultStyle : it->second;
}

std::vector<std::string> LayoutLibrary::classNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_clips) {
        names.push_back(entry.first);
    }
    return names;
}

} // namespace stage
