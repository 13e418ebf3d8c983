#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace demohosts {

// A value bound to a statement parameter. Request values only ever reach SQL this way.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;
using SqlRow = std::vector<SqlValue>;

std::string sqlText(const SqlValue& value);
std::int64_t sqlInt(const SqlValue& value);

// One SQLite connection, serialised by a mutex: the five servers' worker threads share it.
// Every statement is prepared with its parameters bound; nothing is spliced into SQL text.
class Database {
public:
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs a script of fixed statements (schema); never called with request data.
    void executeScript(std::string_view sql);
    // Runs one statement with bound parameters; returns the rows it yields.
    std::vector<SqlRow> query(std::string_view sql, const std::vector<SqlValue>& params = {});
    std::optional<SqlRow> queryOne(std::string_view sql, const std::vector<SqlValue>& params = {});
    // Runs one statement; returns the rowid of the last insert.
    std::int64_t execute(std::string_view sql, const std::vector<SqlValue>& params = {});

    // Runs fn inside one transaction (BEGIN IMMEDIATE ... COMMIT), rolling back on an exception.
    template <typename Fn> void transaction(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        runLocked("BEGIN IMMEDIATE", {});
        try {
            fn();
            runLocked("COMMIT", {});
        } catch (...) {
            runLocked("ROLLBACK", {});
            throw;
        }
    }

private:
    std::vector<SqlRow> runLocked(std::string_view sql, const std::vector<SqlValue>& params);

    sqlite3* m_db = nullptr;
    std::recursive_mutex m_mutex;
};

} // namespace demohosts
