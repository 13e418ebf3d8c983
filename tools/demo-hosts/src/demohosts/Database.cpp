/*
 * Runs SQL on a single SQLite handle and turns the results into plain values that outlive the
 * statement. The public calls take m_mutex and, apart from scripts, go through runLocked, which
 * prepares, binds, steps and copies each row before the statement is finalized. The mutex is
 * recursive, so these calls also work inside transaction(), which already holds it. SQLite
 * failures surface as std::runtime_error carrying the library's message.
 */
#include "demohosts/Database.h"

#include <sqlite3.h>

#include <stdexcept>

namespace demohosts {

std::string sqlText(const SqlValue& value) {
    if (const auto* s = std::get_if<std::string>(&value))
        return *s;
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return std::to_string(*i);
    // Gives six decimals: 1.5 becomes "1.500000". Null falls through to an empty string.
    if (const auto* d = std::get_if<double>(&value))
        return std::to_string(*d);
    return {};
}

std::int64_t sqlInt(const SqlValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value))
        return *i;
    if (const auto* d = std::get_if<double>(&value))
        return static_cast<std::int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&value)) {
        try {
            // Leading digits are enough: "12abc" gives 12. Text without a number, or one too large
            // for the type, throws and ends as 0.
            return std::stoll(*s);
        } catch (const std::exception&) {
            return 0;
        }
    }
    return 0;
}

namespace {

// Finalizes the statement on every way out of runLocked, including a throw from a failed bind or
// step.
struct StatementDeleter {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

[[noreturn]] void fail(sqlite3* db, std::string_view what) {
    throw std::runtime_error(std::string(what) + ": " + sqlite3_errmsg(db));
}

} // namespace

Database::Database(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite may hand back a handle even when opening fails. It is closed here because the
        // destructor does not run for a constructor that throws, and the message is copied first
        // because it belongs to the handle.
        const std::string message = m_db ? sqlite3_errmsg(m_db) : "out of memory";
        sqlite3_close(m_db);
        m_db = nullptr;
        throw std::runtime_error("cannot open database " + file.string() + ": " + message);
    }
    // Waits up to 5 seconds for a lock held by another connection before reporting busy.
    sqlite3_busy_timeout(m_db, 5000);
    executeScript("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;");
}

Database::~Database() {
    sqlite3_close(m_db);
}

void Database::executeScript(std::string_view sql) {
    std::lock_guard lock(m_mutex);
    char* error = nullptr;
    // sqlite3_exec needs a terminating zero, which a string_view does not promise.
    const std::string text(sql);
    if (sqlite3_exec(m_db, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error("sql script failed: " + message);
    }
}

std::vector<SqlRow> Database::query(std::string_view sql, const std::vector<SqlValue>& params) {
    std::lock_guard lock(m_mutex);
    return runLocked(sql, params);
}

std::optional<SqlRow> Database::queryOne(std::string_view sql, const std::vector<SqlValue>& params) {
    // Every row is fetched and all but the first discarded, so a query that matches many rows
    // should carry its own LIMIT.
    auto rows = query(sql, params);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

std::int64_t Database::execute(std::string_view sql, const std::vector<SqlValue>& params) {
    std::lock_guard lock(m_mutex);
    // The lock spans both calls, so another thread's insert cannot change the rowid in between. A
    // statement that inserts nothing leaves the earlier rowid in place.
    runLocked(sql, params);
    return sqlite3_last_insert_rowid(m_db);
}

// The caller must hold m_mutex. Only the first statement in sql is compiled; text after it is
// ignored.
std::vector<SqlRow> Database::runLocked(std::string_view sql, const std::vector<SqlValue>& params) {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.data(), static_cast<int>(sql.size()), &raw, nullptr) != SQLITE_OK)
        fail(m_db, "prepare");
    Statement stmt(raw);
    for (std::size_t i = 0; i < params.size(); ++i) {
        // SQLite numbers parameters from 1, so params[0] binds to index 1. Parameters beyond the
        // end of params stay NULL.
        const int index = static_cast<int>(i) + 1;
        int rc = SQLITE_OK;
        const SqlValue& value = params[i];
        if (std::holds_alternative<std::nullptr_t>(value))
            rc = sqlite3_bind_null(stmt.get(), index);
        else if (const auto* n = std::get_if<std::int64_t>(&value))
            rc = sqlite3_bind_int64(stmt.get(), index, *n);
        else if (const auto* d = std::get_if<double>(&value))
            rc = sqlite3_bind_double(stmt.get(), index, *d);
        else {
            const auto& s = std::get<std::string>(value);
            // SQLITE_TRANSIENT makes SQLite copy the text. The explicit length keeps embedded zero
            // bytes.
            rc = sqlite3_bind_text(stmt.get(), index, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK)
            fail(m_db, "bind");
    }
    std::vector<SqlRow> rows;
    for (;;) {
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            fail(m_db, "step");
        const int columns = sqlite3_column_count(stmt.get());
        SqlRow row;
        row.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt.get(), c)) {
            case SQLITE_INTEGER:
                row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt.get(), c)));
                break;
            case SQLITE_FLOAT:
                row.emplace_back(sqlite3_column_double(stmt.get(), c));
                break;
            case SQLITE_NULL:
                row.emplace_back(nullptr);
                break;
            default: {
                // Takes text and blobs alike. The text is fetched before its size, since fetching
                // may convert the value and change the byte count; a null pointer, as for an empty
                // blob, becomes an empty string.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), c));
                row.emplace_back(std::string(text ? text : "",
                                             static_cast<std::size_t>(sqlite3_column_bytes(stmt.get(), c))));
            }
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace demohosts
