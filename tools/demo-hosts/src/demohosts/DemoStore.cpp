/*
 * Turns requests into one or a few SQL statements on a shared database, with times kept as whole
 * epoch seconds. The constructor readies libsodium, and prepare() must run before the other calls
 * because it creates the tables they use. Sign-up and login send their password hashing through
 * m_hashes, which bounds how much of that memory-hungry work runs at once. Single values, such as
 * the current member or the chosen album, live as text in the settings table behind setting() and
 * setSetting(). Likes, plays, views and ad events are appended as rows and counted or listed on
 * demand, so no totals need keeping in step.
 */
#include "demohosts/DemoStore.h"

#include "demohosts/MarkupEscape.h"
#include "demohosts/TextField.h"

#include <sodium.h>

#include <chrono>
#include <ctime>
#include <stdexcept>

namespace demohosts {

namespace {

constexpr std::int64_t kWeekSec = 7 * 24 * 3600;

// Uses the wall clock rather than a steady one, because the values are stored and compared again
// in later runs.
std::int64_t nowSec() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Formats in UTC, so the text does not depend on the machine's time zone: 0 gives "1970-01-01
// 00:00 UTC". gmtime_r fills the local tm, where gmtime would share a static one between request
// threads.
std::string formatTime(std::int64_t epochSec) {
    const std::time_t t = static_cast<std::time_t>(epochSec);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y-%m-%d %H:%M UTC", &tm);
    return buffer;
}

// Runs on every start, so each statement has to be harmless on an existing database. IF NOT EXISTS
// also means that a column added here does not reach a table that already exists; that would need
// its own ALTER TABLE. NOCASE on email makes both the unique index and the lookups ignore ASCII
// case.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS accounts (
    id INTEGER PRIMARY KEY,
    email TEXT NOT NULL UNIQUE COLLATE NOCASE,
    username TEXT NOT NULL,
    pass_hash TEXT NOT NULL,
    state TEXT NOT NULL DEFAULT '',
    age TEXT NOT NULL DEFAULT '',
    gender TEXT NOT NULL DEFAULT '',
    artist_id TEXT NOT NULL DEFAULT '',
    created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS comments (
    id INTEGER PRIMARY KEY, wall TEXT NOT NULL, author TEXT NOT NULL, body TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS comments_by_wall ON comments (wall, id);
CREATE TABLE IF NOT EXISTS likes (
    id INTEGER PRIMARY KEY, artist_id TEXT NOT NULL, song TEXT NOT NULL, source TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS plays (
    id INTEGER PRIMARY KEY, kind TEXT NOT NULL, artist_id TEXT NOT NULL, song TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS stream_views (
    id INTEGER PRIMARY KEY, artist_id TEXT NOT NULL, stream TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS positions (
    id INTEGER PRIMARY KEY, source TEXT NOT NULL, lat TEXT NOT NULL, lon TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS ad_events (
    id INTEGER PRIMARY KEY, kind TEXT NOT NULL, ad_name TEXT NOT NULL, artist_name TEXT NOT NULL,
    app_type TEXT NOT NULL, page TEXT NOT NULL, member_email TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS device_tokens (
    id INTEGER PRIMARY KEY, member_id TEXT NOT NULL, token TEXT NOT NULL, artist_name TEXT NOT NULL,
    artist_id TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS push_registrations (
    token TEXT PRIMARY KEY, sender TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS page_views (
    id INTEGER PRIMARY KEY, tid TEXT NOT NULL, cid TEXT NOT NULL, dp TEXT NOT NULL, created_at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS streams (
    id INTEGER PRIMARY KEY, name TEXT NOT NULL, starts_at INTEGER NOT NULL, flyer TEXT NOT NULL, info TEXT NOT NULL);
)sql";

// The result is a NUL-terminated string that carries its own salt and cost settings, so login()
// needs nothing else to verify it. Hashing one password twice gives two different strings, which
// is why hashes are verified and not compared.
std::string hashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("password hashing ran out of memory");
    return hash;
}

} // namespace

DemoStore::DemoStore(const std::filesystem::path& file) : m_db(file) {
    // Has to precede any password hashing. sodium_init returns 1 when the library is already
    // initialised, so only a negative result is a failure.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium failed to initialise");
}

void DemoStore::prepare(const SampleContent& content) {
    // Comes first because even the "seeded" lookup below needs the settings table.
    m_db.executeScript(kSchema);
    if (setting("seeded") == "1") {
        // A database made by an earlier build keeps its schedule but takes today's texts for it.
        m_db.transaction([&] {
            // Rows are matched by name and only info changes; starts_at and flyer stay as stored,
            // and a stream the table lacks is not added.
            for (const auto& s : content.streams)
                m_db.execute("UPDATE streams SET info = ? WHERE name = ?", {s.info, s.name});
        });
        return;
    }
    // Read once so that all streams are offset from the same moment: startsInDays of 2 gives now +
    // 172800.
    const std::int64_t now = nowSec();
    m_db.transaction([&] {
        for (const auto& s : content.streams)
            m_db.execute("INSERT INTO streams (name, starts_at, flyer, info) VALUES (?, ?, ?, ?)",
                         {s.name, now + s.startsInDays * 24 * 3600, s.flyer, s.info});
    });
    // Goes through the ordinary sign-up, so the demo password is hashed like any other. An account
    // that already exists only yields Refused, which is ignored here.
    signUp("fan@example.com", "demo_fan", "demo-pass", "CA", "28-40", "Female", content.identity.artistId);
    addComment("radio", "demo_fan", "First! Loving the radio.");
    // Written last, so a run that stops during the steps above does not leave the database marked
    // as seeded.
    setSetting("seeded", "1");
}

SignUpResult DemoStore::signUp(const std::string& email, const std::string& username,
                               const std::string& password, const std::string& state, const std::string& age,
                               const std::string& gender, const std::string& artistId) {
    // The address check is minimal: it must contain an '@' somewhere. Username and the other
    // profile fields may be empty.
    if (email.empty() || password.empty() || email.find('@') == std::string::npos)
        return SignUpResult::Refused;
    if (m_db.queryOne("SELECT id FROM accounts WHERE email = ?", {email}))
        return SignUpResult::Refused;
    // Stays outside the try below, so a hashing failure is not reported as a refused sign-up.
    const std::string hash = m_hashes.run([&] { return hashPassword(password); });
    try {
        m_db.execute(
            "INSERT INTO accounts (email, username, pass_hash, state, age, gender, artist_id, created_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
            {email, username, hash, state, age, gender, artistId, nowSec()});
    } catch (const std::runtime_error&) {
        // Two sign-ups of one e-mail at once: the unique index lets only the first through.
        return SignUpResult::Refused;
    }
    return SignUpResult::Created;
}

// Only checks the credentials and reads the account; it does not record the login. The caller has
// to pass the id to setCurrentMember() for currentMember() and commentAuthor() to see it.
std::optional<Member> DemoStore::login(const std::string& email, const std::string& password) {
    const auto row =
        m_db.queryOne("SELECT id, email, username, state, pass_hash FROM accounts WHERE email = ?", {email});
    if (!row)
        return std::nullopt;
    // The indexes follow the SELECT list, where pass_hash is fifth. Reordering the columns means
    // changing these indexes and the Member initialiser below.
    const std::string hash = sqlText((*row)[4]);
    const bool matches = m_hashes.run(
        [&] { return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0; });
    if (!matches)
        return std::nullopt;
    return Member{sqlInt((*row)[0]), sqlText((*row)[1]), sqlText((*row)[2]), sqlText((*row)[3])};
}

std::optional<Member> DemoStore::member(std::int64_t id) {
    const auto row = m_db.queryOne("SELECT id, email, username, state FROM accounts WHERE id = ?", {id});
    if (!row)
        return std::nullopt;
    return Member{sqlInt((*row)[0]), sqlText((*row)[1]), sqlText((*row)[2]), sqlText((*row)[3])};
}

// A logout blanks only current_member, and last_login_member keeps its id for commentAuthor(). A
// login writes both in one transaction, so the two cannot disagree about who came last.
void DemoStore::setCurrentMember(std::optional<std::int64_t> id) {
    if (!id) {
        setSetting("current_member", std::string());
        return;
    }
    m_db.transaction([&] {
        setSetting("current_member", std::to_string(*id));
        setSetting("last_login_member", std::to_string(*id));
    });
}

// An empty setting covers both a key never written and a logout. An id without an account also
// ends as nullopt, through member().
std::optional<Member> DemoStore::memberInSetting(const std::string& key) {
    const std::string id = setting(key);
    if (id.empty())
        return std::nullopt;
    return member(sqlInt(id));
}

std::optional<Member> DemoStore::currentMember() {
    return memberInSetting("current_member");
}

std::optional<Member> DemoStore::commentAuthor() {
    return memberInSetting("last_login_member");
}

// One transaction for both keys, since a half-made change would pair the new artist with the
// previous album.
void DemoStore::setChosenAlbum(const std::string& artistId, const std::string& albumName) {
    m_db.transaction([&] {
        setSetting("chosen_artist", artistId);
        setSetting("chosen_album", albumName);
    });
}

std::pair<std::string, std::string> DemoStore::chosenAlbum(const SampleContent& content) {
    std::string artist = setting("chosen_artist");
    std::string album = setting("chosen_album");
    // Falls back as a whole pair, never mixing a stored artist with the default album. The
    // findAlbum check catches a stored choice that the current content does not have.
    if (artist.empty() || album.empty() || !content.findAlbum(artist, album))
        return {content.identity.artistId, content.identity.albumName};
    return {artist, album};
}

void DemoStore::addComment(const std::string& wall, const std::string& author, const std::string& text) {
    // Cut before storing, so the limit holds for each row whichever caller adds it. Wall and
    // author are stored at full length.
    const std::string body = cutText(text, kCommentMaxBytes);
    m_db.execute("INSERT INTO comments (wall, author, body, created_at) VALUES (?, ?, ?, ?)",
                 {wall, author, body, nowSec()});
}

std::string DemoStore::wallHtml(const std::string& wall) {
    // Ordered by id rather than created_at, because comments made within the same second would tie
    // on the time. The comments_by_wall index covers both the filter and this order.
    const auto rows =
        m_db.query("SELECT author, body, created_at FROM comments WHERE wall = ? ORDER BY id DESC LIMIT ?",
                   {wall, static_cast<std::int64_t>(kWallSize)});
    if (rows.empty())
        return "<p><i>No comments yet. Be the first!</i></p>";
    std::string html;
    for (const auto& row : rows) {
        // Author and body are visitors' text and are stored raw, so both are escaped here; the
        // time comes from formatTime() and needs no escaping. Any new column shown on the wall has
        // to pass through htmlEscape() too.
        html += "<p><b>" + htmlEscape(sqlText(row[0])) + "</b> <font color=\"#9999CC\">" +
                formatTime(sqlInt(row[2])) + "</font><br>" + htmlEscape(sqlText(row[1])) + "</p>";
    }
    return html;
}

void DemoStore::addLike(const std::string& artistId, const std::string& song, const std::string& source) {
    m_db.execute("INSERT INTO likes (artist_id, song, source, created_at) VALUES (?, ?, ?, ?)",
                 {artistId, song, source, nowSec()});
}

// Counts only rows whose source is 'add'; likes from another source are stored but left out.
// Repeated likes count each time, as nothing ties a row to a member.
std::int64_t DemoStore::likeCount(const std::string& artistId, const std::string& song) {
    const auto row = m_db.queryOne(
        "SELECT COUNT(*) FROM likes WHERE artist_id = ? AND song = ? AND source = 'add'", {artistId, song});
    return row ? sqlInt((*row)[0]) : 0;
}

void DemoStore::addPlay(const std::string& kind, const std::string& artistId, const std::string& song) {
    m_db.execute("INSERT INTO plays (kind, artist_id, song, created_at) VALUES (?, ?, ?, ?)",
                 {kind, artistId, song, nowSec()});
}

// The artist is not part of the filter, so plays of equally named songs by different artists are
// added together.
std::int64_t DemoStore::playCount(const std::string& kind, const std::string& song) {
    const auto row = m_db.queryOne("SELECT COUNT(*) FROM plays WHERE kind = ? AND song = ?", {kind, song});
    return row ? sqlInt((*row)[0]) : 0;
}

std::vector<PlayRecord> DemoStore::plays() {
    std::vector<PlayRecord> out;
    for (const auto& row : m_db.query("SELECT kind, artist_id, song FROM plays ORDER BY id"))
        out.push_back({sqlText(row[0]), sqlText(row[1]), sqlText(row[2])});
    return out;
}

// Inserts before counting, so the result includes this view: the first view of a stream returns 1.
// The total is per stream name, across artists.
std::int64_t DemoStore::addStreamView(const std::string& artistId, const std::string& stream) {
    m_db.execute("INSERT INTO stream_views (artist_id, stream, created_at) VALUES (?, ?, ?)",
                 {artistId, stream, nowSec()});
    const auto row = m_db.queryOne("SELECT COUNT(*) FROM stream_views WHERE stream = ?", {stream});
    return row ? sqlInt((*row)[0]) : 0;
}

// The coordinates are kept as the text received, without parsing or a range check.
void DemoStore::addPosition(const std::string& source, const std::string& lat, const std::string& lon) {
    m_db.execute("INSERT INTO positions (source, lat, lon, created_at) VALUES (?, ?, ?, ?)",
                 {source, lat, lon, nowSec()});
}

std::int64_t DemoStore::positionCount() {
    const auto row = m_db.queryOne("SELECT COUNT(*) FROM positions");
    return row ? sqlInt((*row)[0]) : 0;
}

void DemoStore::addAdEvent(const std::string& kind, const std::string& adName, const std::string& artistName,
                           const std::string& appType, const std::string& page,
                           const std::string& memberEmail) {
    m_db.execute(
        "INSERT INTO ad_events (kind, ad_name, artist_name, app_type, page, member_email, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {kind, adName, artistName, appType, page, memberEmail, nowSec()});
}

// Both values must match exactly, including case, since these columns lack the NOCASE collation
// that email has.
std::int64_t DemoStore::adEventCount(const std::string& kind, const std::string& adName) {
    const auto row =
        m_db.queryOne("SELECT COUNT(*) FROM ad_events WHERE kind = ? AND ad_name = ?", {kind, adName});
    return row ? sqlInt((*row)[0]) : 0;
}

void DemoStore::addDeviceToken(const std::string& memberId, const std::string& token,
                               const std::string& artistName, const std::string& artistId) {
    m_db.execute("INSERT INTO device_tokens (member_id, token, artist_name, artist_id, created_at) "
                 "VALUES (?, ?, ?, ?, ?)",
                 {memberId, token, artistName, artistId, nowSec()});
}

// Tokens are not unique in this table, so a device that reports the same token three times counts
// as 3.
std::int64_t DemoStore::deviceTokenCount(const std::string& token) {
    const auto row = m_db.queryOne("SELECT COUNT(*) FROM device_tokens WHERE token = ?", {token});
    return row ? sqlInt((*row)[0]) : 0;
}

// The token is the primary key, so registering it again replaces the row with the new sender and
// time. That also moves it back in pushTokens(): A at 10, B at 20 and A again at 30 list as B, A.
void DemoStore::addPushRegistration(const std::string& sender, const std::string& token) {
    m_db.execute("INSERT OR REPLACE INTO push_registrations (token, sender, created_at) VALUES (?, ?, ?)",
                 {token, sender, nowSec()});
}

std::vector<std::string> DemoStore::pushTokens() {
    std::vector<std::string> out;
    for (const auto& row : m_db.query("SELECT token FROM push_registrations ORDER BY created_at"))
        out.push_back(sqlText(row[0]));
    return out;
}

void DemoStore::addPageView(const std::string& tid, const std::string& cid, const std::string& dp) {
    m_db.execute("INSERT INTO page_views (tid, cid, dp, created_at) VALUES (?, ?, ?, ?)",
                 {tid, cid, dp, nowSec()});
}

std::vector<PageView> DemoStore::pageViews() {
    std::vector<PageView> out;
    for (const auto& row : m_db.query("SELECT tid, cid, dp, created_at FROM page_views ORDER BY id"))
        out.push_back({sqlText(row[0]), sqlText(row[1]), sqlText(row[2]), sqlInt(row[3])});
    return out;
}

std::optional<ScheduledStream> DemoStore::nextStream(std::int64_t now, std::optional<bool> withFlyer) {
    // The schedule repeats weekly, so a long-lived data folder always has a stream coming up.
    std::optional<ScheduledStream> best;
    for (const auto& row : m_db.query("SELECT id, name, starts_at, flyer, info FROM streams ORDER BY id")) {
        ScheduledStream s{sqlInt(row[0]), sqlText(row[1]), sqlInt(row[2]), sqlText(row[3]), sqlText(row[4])};
        // Skips the streams of the unwanted sort: with true those whose flyer is empty, with false
        // those that have one. Without withFlyer each stream stays in.
        if (withFlyer && s.flyer.empty() == *withFlyer)
            continue;
        // Moves a past start forward by whole weeks to the first one after now. A start 10 days
        // ago gives 10 / 7 = 1, plus 1, so 14 days are added and it falls 4 days ahead. A start
        // exactly at now moves a full week. Only the copy changes, not the stored row.
        if (s.startsAt <= now)
            s.startsAt += ((now - s.startsAt) / kWeekSec + 1) * kWeekSec;
        // The strict comparison leaves a tie with the lower id, as rows arrive in id order.
        if (!best || s.startsAt < best->startsAt)
            best = s;
    }
    return best;
}

std::string DemoStore::htmlEscape(const std::string& text) {
    return escapeMarkup(text);
}

// A missing key and a stored empty string look the same to callers, and setCurrentMember() relies
// on that for logout.
std::string DemoStore::setting(const std::string& key) {
    const auto row = m_db.queryOne("SELECT value FROM settings WHERE key = ?", {key});
    return row ? sqlText((*row)[0]) : std::string();
}

// Inserts or overwrites in one statement, so callers need not know whether the key exists;
// "excluded" is the row that failed to insert.
void DemoStore::setSetting(const std::string& key, const std::string& value) {
    m_db.execute("INSERT INTO settings (key, value) VALUES (?, ?) ON CONFLICT(key) DO UPDATE SET value = "
                 "excluded.value",
                 {key, value});
}

} // namespace demohosts
