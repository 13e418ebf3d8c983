/*
 * Stores clip layouts and text styles by name and puts off parsing a clip's file until something
 * asks for its class. addUnparsed() reads just enough of a file to learn its class; find() then
 * moves it from the unparsed map to the parsed one, and parseAll() does so for the rest. A class
 * is in at most one of the two maps, which is what the duplicate checks and classNames() rely on.
 * Lookups are const yet may change both maps and the error list.
 */
#include "platform/stage/LayoutLibrary.h"

#include "platform/stage/LayoutParser.h"

#include <algorithm>
#include <cctype>
#include <optional>

namespace stage {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// The word must end at a space or the line's end, so "clipping" doesn't pass for "clip".
bool startsWithWord(std::string_view line, std::string_view word) {
    return line.substr(0, word.size()) == word && (line.size() == word.size() || isSpace(line[word.size()]));
}

// The class a layout file describes, read from its clip line without parsing the rest; nullopt when the file
// opens otherwise or also holds styles, which must be known from the start.
std::optional<std::string> describedClass(std::string_view text) {
    std::optional<std::string> className;
    bool seenFirstLine = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        while (!line.empty() && isSpace(line.front())) {
            line.remove_prefix(1);
        }
        if (line.empty() || line.front() == '#') {
            continue;
        }
        // Tested on every line, even after the clip line has been read, because a style may stand
        // anywhere in the file.
        if (startsWithWord(line, "style")) {
            return std::nullopt;
        }
        if (seenFirstLine) {
            continue;
        }
        seenFirstLine = true;
        if (!startsWithWord(line, "clip")) {
            return std::nullopt;
        }
        line.remove_prefix(4);
        while (!line.empty() && isSpace(line.front())) {
            line.remove_prefix(1);
        }
        std::size_t length = 0;
        while (length < line.size() &&
               (std::isalnum(static_cast<unsigned char>(line[length])) || line[length] == '_')) {
            ++length;
        }
        // A name cut short by another character, as in "Hub-2", isn't taken as "Hub"; the file
        // goes to the full parser, which reports what is wrong.
        if (length == 0 || (length < line.size() && !isSpace(line[length]))) {
            return std::nullopt;
        }
        className = std::string(line.substr(0, length));
    }
    return className;
}

} // namespace

void LayoutLibrary::add(std::string_view text, const std::string& sourceName,
                        const std::map<std::string, std::string>& settings) {
    auto parsed = parseLayout(text, sourceName, settings);
    m_errors.insert(m_errors.end(), parsed.errors.begin(), parsed.errors.end());
    // A style given again replaces the earlier one, and styles are kept even if the file's clip is
    // then refused as a duplicate.
    for (auto& [name, style] : parsed.styles) {
        m_styles[name] = style;
    }
    if (parsed.clip) {
        const std::string name = parsed.clip->className;
        if (m_clips.count(name) || m_unparsed.count(name)) {
            m_errors.push_back(sourceName + ": clip " + name + " is described twice");
            return;
        }
        m_clips.emplace(name, std::move(*parsed.clip));
    }
}

void LayoutLibrary::addUnparsed(std::string_view text, const std::string& sourceName,
                                const std::map<std::string, std::string>& settings) {
    const auto className = describedClass(text);
    // A class already known goes through add(), which reports the duplicate at once and keeps the
    // first description.
    if (!className || m_clips.count(*className) || m_unparsed.count(*className)) {
        add(text, sourceName, settings);
        return;
    }
    m_unparsed.emplace(*className, UnparsedFile{text, sourceName, settings});
}

// Has no duplicate check and leaves styles aside: addUnparsed() lets in neither a known class nor
// a file with styles.
void LayoutLibrary::addParsed(std::string_view text, const std::string& sourceName,
                              const std::map<std::string, std::string>& settings) const {
    auto parsed = parseLayout(text, sourceName, settings);
    m_errors.insert(m_errors.end(), parsed.errors.begin(), parsed.errors.end());
    if (parsed.clip) {
        const std::string name = parsed.clip->className;
        m_clips.emplace(name, std::move(*parsed.clip));
    }
}

const ClipLayout* LayoutLibrary::find(const std::string& className) const {
    if (auto pending = m_unparsed.find(className); pending != m_unparsed.end()) {
        // The entry is removed before parsing, so a file that yields no clip is tried once, and
        // later lookups return null without repeating its errors.
        const UnparsedFile file = std::move(pending->second);
        m_unparsed.erase(pending);
        addParsed(file.text, file.sourceName, file.settings);
    }
    auto it = m_clips.find(className);
    // Map entries stay in place as others are added, so a returned pointer survives later lookups
    // that parse more files.
    return it == m_clips.end() ? nullptr : &it->second;
}

void LayoutLibrary::parseAll() const {
    while (!m_unparsed.empty()) {
        const std::string className = m_unparsed.begin()->first; // find() erases the key it is given
        find(className);
    }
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
    for (const auto& entry : m_unparsed) {
        names.push_back(entry.first);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace stage
