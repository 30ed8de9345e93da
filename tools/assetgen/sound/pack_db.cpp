/*
 * Builds a fresh SQLite file with the full set of tables, the genre colours, and one pad set and
 * one background. The songs matter only through their genres; the musics table itself stays empty.
 * The steps hang on one `ok` flag, so after a failure the rest is skipped and the file removed.
 * The inserts share a transaction, and VACUUM has to follow its COMMIT because SQLite refuses it
 * inside one.
 */
#include "pack_db.h"

#include <sqlite3.h>

#include <cstdio>

namespace pack {

namespace {

const char* const SCHEMA = R"SQL(
PRAGMA page_size = 4096;
PRAGMA journal_mode = DELETE;
CREATE TABLE musics (
  id INTEGER PRIMARY KEY,
  genre INTEGER DEFAULT -1,
  name TEXT DEFAULT '',
  version INTEGER DEFAULT -1,
  is_new INTEGER DEFAULT 0,
  preinstall INTEGER DEFAULT 0,
  is_sample_music INTEGER DEFAULT 0,
  sample_url TEXT DEFAULT '',
  sample_inner_version INTEGER DEFAULT -1,
  zip_url TEXT DEFAULT '',
  scores_url TEXT DEFAULT '',
  data_inner_version INTEGER DEFAULT -1,
  image_url TEXT DEFAULT '',
  image_version INTEGER DEFAULT -1,
  image_inner_version INTEGER DEFAULT -1,
  tap_result_1 INTEGER DEFAULT 0,
  tap_result_2 INTEGER DEFAULT 0,
  tap_result_3 INTEGER DEFAULT 0,
  game_result_1 INTEGER DEFAULT 0,
  game_result_2 INTEGER DEFAULT 0,
  game_result_3 INTEGER DEFAULT 0,
  hi_score_1 INTEGER DEFAULT -1,
  hi_score_2 INTEGER DEFAULT -1,
  hi_score_3 INTEGER DEFAULT -1
);
CREATE TABLE genres (
  id INTEGER PRIMARY KEY,
  name TEXT DEFAULT '',
  image_url TEXT DEFAULT '',
  image_version INTEGER DEFAULT -1,
  image_inner_version INTEGER DEFAULT -1
);
CREATE TABLE genre_sort (id INTEGER, sort INTEGER);
CREATE TABLE genre_music (genre INTEGER, sort INTEGER, music INTEGER);
CREATE TABLE my_musics (id INTEGER PRIMARY KEY, updated TEXT);
CREATE TABLE instruments (
  id INTEGER PRIMARY KEY,
  version INTEGER DEFAULT -1,
  inner_version INTEGER DEFAULT -1,
  data_url TEXT DEFAULT ''
);
CREATE TABLE instrument_use (id INTEGER);
CREATE TABLE genres_color (id INTEGER PRIMARY KEY, r INTEGER, g INTEGER, b INTEGER);
CREATE TABLE zips (type INTEGER, id INTEGER, version INTEGER, file TEXT);
CREATE INDEX zips_item ON zips (type, id, version);
CREATE TABLE panels (id INTEGER PRIMARY KEY);
CREATE TABLE backgrounds (id INTEGER PRIMARY KEY, character INTEGER);
)SQL";

}  // namespace

bool buildInitialDatabase(const std::string& path, const std::vector<SongInfo>& songs,
                          std::string& error) {
    // Tables left from an earlier run would make CREATE TABLE fail. A file that does not exist is
    // no problem.
    std::remove(path.c_str());
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        error = "cannot open " + path;
        // SQLite usually hands out a handle even when opening fails, and it must still be closed.
        sqlite3_close(db);
        return false;
    }
    char* msg = nullptr;
    auto exec = [&](const std::string& sql) {
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            // Copied before the free, as SQLite owns the text.
            error = msg ? msg : "sqlite error";
            sqlite3_free(msg);
            return false;
        }
        return true;
    };
    bool ok = exec(SCHEMA) && exec("BEGIN;");
    sqlite3_stmt* st = nullptr;
    // Preparing needs the table to exist, so it waits for the schema.
    if (ok && sqlite3_prepare_v2(db, "insert into genres_color(id,r,g,b) values(?,?,?,?)", -1, &st,
                                 nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        ok = false;
    }
    if (ok) {
        std::vector<GenreInfo> colours = genresOf(songs);
        // The same colour as genre 0 in buildConfigsJson; change both together. The id is the
        // primary key, so a song list with its own genre 0 makes the insert fail.
        colours.insert(colours.begin(), GenreInfo{0, "", 0, 255, 170, 40});
        for (const auto& g : colours) {
            sqlite3_bind_int(st, 1, g.id);
            sqlite3_bind_int(st, 2, g.r);
            sqlite3_bind_int(st, 3, g.g);
            sqlite3_bind_int(st, 4, g.b);
            if (sqlite3_step(st) != SQLITE_DONE) {
                error = sqlite3_errmsg(db);
                ok = false;
                break;
            }
            // A statement must be reset before it takes new values.
            sqlite3_reset(st);
        }
    }
    // Also reached after errors, where a null statement is harmless. An open statement would keep
    // the database from closing.
    sqlite3_finalize(st);
    // The starting pad set and background are unlocked from the first start.
    ok = ok && exec("insert into panels(id) values(0);") &&
         exec("insert into backgrounds(id,character) values(0," +
              std::to_string(characterOfBackground(0)) + ");") &&
         exec("COMMIT;") && exec("VACUUM;");
    sqlite3_close(db);
    if (!ok) {
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace pack
