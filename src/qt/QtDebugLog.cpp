/*
 * Keeps each line in a bounded list in memory, then hands it to a Qt logging category that is made
 * with the first line of its subsystem. write() stores before it asks the category, so lines() has
 * the text whether or not anything is printed.
 */
#include "qt/QtDebugLog.h"

namespace qtplatform {

QtDebugLog::QtDebugLog(bool printed) : m_printed(printed) {}

QLoggingCategory& QtDebugLog::categoryFor(std::string_view subsystem) {
    auto it = m_categories.find(subsystem);
    if (it == m_categories.end()) {
        std::string name = "artist." + std::string(subsystem);
        it = m_categories.emplace(std::string(subsystem), nullptr).first;
        auto stored = std::make_unique<std::string>(std::move(name));
        const char* stable = stored->c_str();
        // The string has a heap block of its own, so stable stays valid when m_names grows.
        m_names.push_back(std::move(stored));
        it->second = std::make_unique<QLoggingCategory>(stable, QtDebugMsg);
        it->second->setEnabled(QtDebugMsg, m_printed);
        it->second->setEnabled(QtInfoMsg, m_printed);
    }
    return *it->second;
}

void QtDebugLog::write(std::string_view category, std::string_view line) {
    std::string kept;
    kept.reserve(category.size() + 2 + line.size());
    kept.append(category).append(": ").append(line);
    m_kept.push_back(std::move(kept));
    // One line comes in per call, so dropping one is enough to hold the limit.
    if (m_kept.size() > kKeptLines) {
        m_kept.pop_front();
    }
    QLoggingCategory& target = categoryFor(category);
    if (target.isDebugEnabled()) {
        qCDebug(target).noquote() << QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
    }
}

std::vector<std::string> QtDebugLog::lines() const {
    return {m_kept.begin(), m_kept.end()};
}

} // namespace qtplatform
