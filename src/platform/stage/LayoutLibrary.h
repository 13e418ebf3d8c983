#pragma once

#include "platform/stage/Layout.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

// All clip layouts and text styles an app body uses, keyed by class and style name.
class LayoutLibrary {
public:
    // Parses one layout or styles file; problems are kept in errors().
    void add(std::string_view text, const std::string& sourceName,
             const std::map<std::string, std::string>& settings = {});

    const ClipLayout* find(const std::string& className) const;
    const TextStyle& style(const std::string& name) const;
    bool hasStyle(const std::string& name) const { return m_styles.count(name) != 0; }
    std::vector<std::string> classNames() const;
    const std::vector<std::string>& errors() const { return m_errors; }

private:
    std::map<std::string, ClipLayout> m_clips;
    std::map<std::string, TextStyle> m_styles;
    std::vector<std::string> m_errors;
    TextStyle m_defaultStyle;
};

} // namespace stage
