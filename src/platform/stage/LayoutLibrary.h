#pragma once

#include "platform/stage/Layout.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace stage {

// All clip layouts and text styles an app body uses, keyed by class and style name.
//
// A clip's layout may be given unparsed (addUnparsed): it is parsed the first time its class is looked up,
// so that a start builds only what its first screen shows. Its problems join errors() from then on.
class LayoutLibrary {
public:
    // Parses one layout or styles file; problems are kept in errors().
    void add(std::string_view text, const std::string& sourceName,
             const std::map<std::string, std::string>& settings = {});
    // Keeps one clip's layout file to be parsed when its class is first looked up; `text` must outlive the
    // library (compiled-in files do). A file whose class cannot be told from its clip line, or that holds
    // styles, is parsed now.
    void addUnparsed(std::string_view text, const std::string& sourceName,
                     const std::map<std::string, std::string>& settings = {});

    const ClipLayout* find(const std::string& className) const;
    const TextStyle& style(const std::string& name) const;
    bool hasStyle(const std::string& name) const { return m_styles.count(name) != 0; }
    std::vector<std::string> classNames() const;
    // The problems of every file parsed so far.
    const std::vector<std::string>& errors() const { return m_errors; }
    // Parses every file still unparsed, so that errors() covers them all.
    void parseAll() const;
    bool isParsed(const std::string& className) const { return m_unparsed.count(className) == 0; }

private:
    struct UnparsedFile {
        std::string_view text;
        std::string sourceName;
        std::map<std::string, std::string> settings;
    };

    void addParsed(std::string_view text, const std::string& sourceName,
                   const std::map<std::string, std::string>& settings) const;

    mutable std::map<std::string, ClipLayout> m_clips;
    std::map<std::string, TextStyle> m_styles;
    mutable std::map<std::string, UnparsedFile> m_unparsed;
    mutable std::vector<std::string> m_errors;
    TextStyle m_defaultStyle;
};

} // namespace stage
