/*
 * Keeps users, activity logs, results and best statuses in one SQLite database, which must be
 * opened successfully before the other calls can work. User ids arrive as text and are parsed
 * before any query runs with them, then the recursive lock is held while prepared statements run
 * on the shared connection. A result or a merged status list reaches the best table through one
 * upsert helper, inside a transaction that either lands whole or is rolled back. Reading statuses
 * back reverses the split into two digits that the upsert stores.
 */
#include "store.h"

#include <sqlite3.h>

#include <charconv>
#include <ctime>

namespace devserver {
namespace {

// Run on each open: IF NOT EXISTS leaves existing tables alone, and foreign_keys has to be set
// again because SQLite keeps it per connection. With it on, a log or result row for an id missing
// from users fails to insert. The primary key of best is the conflict target the upsert in raise()
// needs.
const char* const SCHEMA = R"sql(
PRAGMA journal_mode=WAL;
PRAGMA foreign_keys=ON;
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  udid TEXT NOT NULL UNIQUE,
  created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS access_log (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  device_name TEXT NOT NULL, os TEXT NOT NULL, app_version TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS play_log (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  content_id INTEGER NOT NULL, is_start INTEGER NOT NULL, type INTEGER NOT NULL,
  level INTEGER NOT NULL, stored_value INTEGER, at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS results (
  id INTEGER PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  content_id INTEGER NOT NULL, level INTEGER NOT NULL, status INTEGER NOT NULL,
  score INTEGER NOT NULL, type INTEGER NOT NULL, device_name TEXT NOT NULL,
  at INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS best (
  user_id INTEGER NOT NULL REFERENCES users(id),
  music_id INTEGER NOT NULL, difficulty INTEGER NOT NULL,
  tap INTEGER NOT NULL, play INTEGER NOT NULL,
  PRIMARY KEY (user_id, music_id, difficulty));
)sql";

// Owns one prepared statement for the length of a scope. If preparing fails, st_ stays null and
// step() reports SQLITE_ERROR, so callers need only check the final step. Parameters count from 1,
// columns from 0.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &st_, nullptr); }
    ~Statement() { sqlite3_finalize(st_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return st_ != nullptr; }
    Statement& bind(int i, long long v) {
        sqlite3_bind_int64(st_, i, v);
        return *this;
    }
    Statement& bind(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the string may go away before the
        // step.
        sqlite3_bind_text(st_, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bindNull(int i) {
        sqlite3_bind_null(st_, i);
        return *this;
    }
    int step() { return st_ ? sqlite3_step(st_) : SQLITE_ERROR; }
    bool done() { return step() == SQLITE_DONE; }
    long long column(int i) { return sqlite3_column_int64(st_, i); }

private:
    sqlite3_stmt* st_ = nullptr;
};

long long now() {
    return static_cast<long long>(std::time(nullptr));
}

// Accepts only a whole positive decimal number: "12" passes, while "", "0", "-3", "12x" and a
// number too large for long long fail. The end pointer check is what catches trailing text.
bool parseUser(const std::string& text, long long& id) {
    const char* end = text.data() + text.size();
    auto r = std::from_chars(text.data(), end, id);
    return !text.empty() && r.ec == std::errc() && r.ptr == end && id > 0;
}

}  // namespace

// Splits a two-digit status, each digit 0 to 4: 34 gives tap 3 and play 4. 15 fails on its last
// digit and 45 on the upper bound; on failure the outputs are left untouched.
bool splitStatus(long long value, int& tap, int& play) {
    if (value < 0 || value > 44 || value % 10 > 4) {
        return false;
    }
    tap = int(value / 10);
    play = int(value % 10);
    return true;
}

Store::~Store() {
    // SQLite can hand back a handle even when opening fails, so this also releases one left by a
    // failed open().
    if (db_) {
        sqlite3_close(db_);
    }
}

bool Store::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool Store::open(const std::string& path, std::string& error) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // The handle is null if SQLite could not allocate it, so there may be no message to ask
        // for.
        error = path + ": " + (db_ ? sqlite3_errmsg(db_) : "cannot open");
        return false;
    }
    // Waits up to 5 seconds for another connection's lock instead of failing at once; set before
    // the schema runs so that it is covered too.
    sqlite3_busy_timeout(db_, 5000);
    if (!exec(SCHEMA)) {
        error = path + ": " + sqlite3_errmsg(db_);
        return false;
    }
    return true;
}

bool Store::userForDevice(const std::string& udid, std::string& userId) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    // A known udid hits the UNIQUE constraint and the insert is skipped, yet the step still ends
    // as done. The id is therefore read back by udid, which gives a device the same id on every
    // call.
    Statement ins(db_, "INSERT OR IGNORE INTO users (udid, created) VALUES (?, ?)");
    if (!ins.bind(1, udid).bind(2, now()).done()) {
        return false;
    }
    Statement sel(db_, "SELECT id FROM users WHERE udid = ?");
    if (sel.bind(1, udid).step() != SQLITE_ROW) {
        return false;
    }
    userId = std::to_string(sel.column(0));
    return true;
}

bool Store::userExists(const std::string& userId) {
    long long id = 0;
    if (!parseUser(userId, id)) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> g(lock_);
    Statement sel(db_, "SELECT 1 FROM users WHERE id = ?");
    return sel.bind(1, id).step() == SQLITE_ROW;
}

bool Store::logAccess(const std::string& userId, const std::string& deviceName,
                      const std::string& os, const std::string& appVersion) {
    long long id = 0;
    if (!parseUser(userId, id)) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> g(lock_);
    Statement ins(db_,
                  "INSERT INTO access_log (user_id, device_name, os, app_version, at) "
                  "VALUES (?, ?, ?, ?, ?)");
    return ins.bind(1, id)
        .bind(2, deviceName)
        .bind(3, os)
        .bind(4, appVersion)
        .bind(5, now())
        .done();
}

bool Store::logPlay(const std::string& userId, const PlayLog& log) {
    long long id = 0;
    if (!parseUser(userId, id)) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> g(lock_);
    Statement ins(db_,
                  "INSERT INTO play_log (user_id, content_id, is_start, type, level, stored_value, "
                  "at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    ins.bind(1, id)
        .bind(2, log.contentId)
        .bind(3, log.isStart)
        .bind(4, log.type)
        .bind(5, log.level);
    // A negative stored value means there is none, and is kept as NULL so that it differs from a
    // real 0.
    if (log.storedValue < 0) {
        ins.bindNull(6);
    } else {
        ins.bind(6, log.storedValue);
    }
    return ins.bind(7, now()).done();
}

// Raises tap and play separately, so neither ever drops: a stored 31 followed by 13 becomes 33. A
// status of 0 still creates a row, which statusOf() filters out. Callers hold the lock and an open
// transaction.
bool Store::raise(long long user, int musicId, int difficulty, int value) {
    int tap = 0;
    int play = 0;
    if (!splitStatus(value, tap, play)) {
        return false;
    }
    Statement up(
        db_,
        "INSERT INTO best (user_id, music_id, difficulty, tap, play) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (user_id, music_id, difficulty) DO UPDATE SET "
        "tap = max(tap, excluded.tap), play = max(play, excluded.play)");
    return up.bind(1, user).bind(2, musicId).bind(3, difficulty).bind(4, tap).bind(5, play).done();
}

bool Store::addResult(const std::string& userId, const GameResult& r) {
    long long id = 0;
    if (!parseUser(userId, id) || r.level < 1 || r.level > 3) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> g(lock_);
    // Takes the write lock up front, so a busy database is reported before anything is written.
    if (!exec("BEGIN IMMEDIATE")) {
        return false;
    }
    Statement ins(db_,
                  "INSERT INTO results (user_id, content_id, level, status, score, type, "
                  "device_name, at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
    bool ok = ins.bind(1, id)
                  .bind(2, r.contentId)
                  .bind(3, r.level)
                  .bind(4, r.status)
                  .bind(5, r.score)
                  .bind(6, r.type)
                  .bind(7, r.deviceName)
                  .bind(8, now())
                  .done() &&
              raise(id, r.contentId, r.level - 1, r.status);
    if (!ok) {
        exec("ROLLBACK");
        return false;
    }
    return exec("COMMIT");
}

// All or nothing: one invalid status, such as 50, undoes the songs merged before it. An empty list
// succeeds and changes nothing.
bool Store::mergeStatus(const std::string& userId, const std::vector<SongStatus>& list) {
    long long id = 0;
    if (!parseUser(userId, id)) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> g(lock_);
    if (!exec("BEGIN IMMEDIATE")) {
        return false;
    }
    for (const auto& s : list) {
        for (int d = 0; d < 3; ++d) {
            if (!raise(id, s.musicId, d, s.status[d])) {
                exec("ROLLBACK");
                return false;
            }
        }
    }
    return exec("COMMIT");
}

// Returns one entry per song with a nonzero status; a valid id with no rows gives an empty list
// and true. On a read error it returns false, and out may hold the rows read so far.
bool Store::statusOf(const std::string& userId, std::vector<SongStatus>& out) {
    out.clear();
    long long id = 0;
    if (!parseUser(userId, id)) {
        return false;
    }
    std::lock_guard<std::recursive_mutex> g(lock_);
    Statement sel(db_,
                  "SELECT music_id, difficulty, tap * 10 + play FROM best WHERE user_id = ? "
                  "AND (tap > 0 OR play > 0) ORDER BY music_id, difficulty");
    sel.bind(1, id);
    int rc = 0;
    while ((rc = sel.step()) == SQLITE_ROW) {
        int music = int(sel.column(0));
        // Rows come ordered by song, so comparing with the last entry is enough to group them.
        // Rows (7, 0, 31) and (7, 2, 4) become song 7 with {31, 0, 4}.
        if (out.empty() || out.back().musicId != music) {
            out.push_back(SongStatus{music, {0, 0, 0}});
        }
        int d = int(sel.column(1));
        // The table puts no limit on difficulty, so this keeps the index inside the three-element
        // array.
        if (d >= 0 && d < 3) {
            out.back().status[d] = int(sel.column(2));
        }
    }
    // The loop also ends on an error; only SQLITE_DONE means every row was read.
    return rc == SQLITE_DONE;
}

long long Store::count(const std::string& table) {
    // A table name cannot be a bound parameter, so it is joined into the SQL only after matching
    // this fixed list. Other names, including "best", give -1, as does a failed query.
    if (table != "users" && table != "access_log" && table != "play_log" && table != "results") {
        return -1;
    }
    std::lock_guard<std::recursive_mutex> g(lock_);
    Statement sel(db_, ("SELECT count(*) FROM " + table).c_str());
    return sel.step() == SQLITE_ROW ? sel.column(0) : -1;
}

}  // namespace devserver
