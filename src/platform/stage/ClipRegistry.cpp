/*
 * Maps a class name to the factory that makes its clip and to what that class demands of a layout.
 * The add templates and addPart all end in the one add that writes the map, so a name registered
 * twice keeps the later entry. Asking for an unknown name is no error: the lookups answer null, an
 * empty list or false.
 */
#include "platform/stage/ClipRegistry.h"

#include "platform/stage/Clip.h"

namespace stage {

std::vector<ControlRequirement>
joinRequirements(std::initializer_list<std::vector<ControlRequirement>> parts) {
    std::vector<ControlRequirement> joined;
    for (const auto& part : parts) {
        joined.insert(joined.end(), part.begin(), part.end());
    }
    return joined;
}

void ClipRegistry::add(const std::string& className, Factory factory,
                       std::vector<ControlRequirement> requirements, std::vector<std::string> labels,
                       bool returnsToParent) {
    m_entries[className] =
        Entry{std::move(factory), std::move(requirements), std::move(labels), returnsToParent};
}

void ClipRegistry::addPart(const std::string& className, std::vector<ControlRequirement> requirements) {
    add(
        className, [] { return std::make_shared<Clip>(); }, std::move(requirements));
}

std::shared_ptr<Clip> ClipRegistry::create(const std::string& className) const {
    auto it = m_entries.find(className);
    return it == m_entries.end() ? nullptr : it->second.factory();
}

const std::vector<ControlRequirement>& ClipRegistry::requirements(const std::string& className) const {
    // The function returns a reference, so the empty answer must outlive the call; hence a static
    // and not a temporary.
    static const std::vector<ControlRequirement> none;
    auto it = m_entries.find(className);
    return it == m_entries.end() ? none : it->second.requirements;
}

const std::vector<std::string>& ClipRegistry::requiredLabels(const std::string& className) const {
    static const std::vector<std::string> none;
    auto it = m_entries.find(className);
    return it == m_entries.end() ? none : it->second.labels;
}

bool ClipRegistry::returnsToParent(const std::string& className) const {
    auto it = m_entries.find(className);
    return it != m_entries.end() && it->second.returnsToParent;
}

// The names come out sorted, as std::map keeps its keys, and not in the order they were
// registered.
std::vector<std::string> ClipRegistry::classNames() const {
    std::vector<std::string> names;
    for (const auto& entry : m_entries) {
        names.push_back(entry.first);
    }
    return names;
}

} // namespace stage
