#pragma once

#include "platform/DebugLog.h"

#include <QLoggingCategory>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qtplatform {

// The debug log through QLoggingCategory, one category per subsystem ("artist.net", "artist.stage", ...).
// Output is off unless enabled (--debug-log, or always in a debug build); every line is also kept in memory,
// the latest kKeptLines of them, for automation's "log" command.
class QtDebugLog : public platform::DebugLog {
public:
    static constexpr std::size_t kKeptLines = 10000;

    explicit QtDebugLog(bool printed);

    void write(std::string_view category, std::string_view line) override;

    // Lines as "category: text", oldest first.
    std::vector<std::string> lines() const;
    bool printed() const { return m_printed; }

private:
    QLoggingCategory& categoryFor(std::string_view subsystem);

    bool m_printed;
    // QLoggingCategory keeps a pointer to its name, so the names outlive the categories.
    std::vector<std::unique_ptr<std::string>> m_names;
    std::map<std::string, std::unique_ptr<QLoggingCategory>, std::less<>> m_categories;
    std::deque<std::string> m_kept;
};

} // namespace qtplatform
