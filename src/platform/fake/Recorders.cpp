/*
 * Fills and searches the recorders' lists, so a test can compare what was asked with what it
 * expected.
 */
#include "platform/fake/Recorders.h"

#include "platform/fake/FakeSound.h"

namespace fake {

std::vector<std::string> RecordingBrowser::urls() const {
    std::vector<std::string> out;
    for (const auto& o : m_opened) {
        out.push_back(o.url);
    }
    return out;
}

void RecordingAnalytics::start(const std::string& propertyId) {
    m_propertyId = propertyId;
}

void RecordingAnalytics::trackPageView(const std::string& pageName) {
    // Page views before start(), or after a start with an empty id, are dropped.
    if (m_propertyId.empty()) {
        return;
    }
    m_pageViews.push_back(pageName);
}

void RecordingLog::write(std::string_view category, std::string_view line) {
    m_lines.push_back({std::string(category), std::string(line)});
}

bool RecordingLog::contains(std::string_view part) const {
    return count(part) > 0;
}

// Counts lines, not occurrences: a line holding the part twice adds 1, and an empty part matches
// every line.
std::size_t RecordingLog::count(std::string_view part) const {
    std::size_t n = 0;
    for (const auto& line : m_lines) {
        if (line.text.find(part) != std::string::npos) {
            ++n;
        }
    }
    return n;
}

std::string RecordingLog::all() const {
    std::string out;
    for (const auto& line : m_lines) {
        out += "[" + line.category + "] " + line.text + "\n";
    }
    return out;
}

void RecordingSoundControl::stopAllSound() {
    // Counts the request even when no factory is tied.
    ++m_stops;
    if (m_sounds) {
        m_sounds->stopAll();
    }
}

} // namespace fake
