#pragma once
// A music database of its own for each test: a scratch writable folder that
// gets the packaged initial database on first use, and raw SQL for what the
// operations cannot set up (stored faults) or should not be trusted to read.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/platform/file_utils.h"
#include "music_select/catalogue/ParseMusicListJson.h"
#include "music_select/db/MusicDB.h"
#include "tests/engine/platform/test_files.h"

namespace db_test {

// Executes SQL on its own connection; the first column of the last row, as
// text ("" when no row).
inline std::string sql(const std::string& path, const std::string& statement) {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, statement.c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW) {
                const unsigned char* t = sqlite3_column_text(st, 0);
                out = t ? reinterpret_cast<const char*>(t) : "";
            }
        } else {
            ADD_FAILURE() << sqlite3_errmsg(db) << ": " << statement;
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

// The lists one parse or one load hands over, owned here.
struct Catalogue {
    std::vector<music_select::ShopMusic::S_MUSIC_DATA*> musics;
    std::vector<music_select::ShopGenre::S_GENRE_DATA*> genres;
    std::vector<int> myMusics;
    std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA*> instruments;
    Catalogue() = default;
    Catalogue(const Catalogue&) = delete;
    ~Catalogue() {
        for (auto* m : musics) {
            delete m;
        }
        for (auto* g : genres) {
            delete g;
        }
        for (auto* i : instruments) {
            delete i;
        }
    }
    bool load(music_select::MusicDB* db) {
        return db->loadMusicList(musics, genres, myMusics, instruments);
    }
    const music_select::ShopMusic::S_MUSIC_DATA* song(int id) const {
        for (auto* m : musics) {
            if (m->id == id) {
                return m;
            }
        }
        return nullptr;
    }
    const music_select::ShopGenre::S_GENRE_DATA* genre(int id) const {
        for (auto* g : genres) {
            if (g->id == id) {
                return g;
            }
        }
        return nullptr;
    }
};

// A song list of n songs (ids 1..n) over three genres with shelves; `tag`
// goes into every name so that two lists differ.
std::string songList(int n, const std::string& tag, int genreOffset = 0);

class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* files = engine::FileUtils::getInstance();
        files->setPackageRoot(TAPBAND_PACKAGE_DIR "/");
        files->setWritablePath(dir_.path() + "/");
    }
    music_select::MusicDB* db() { return music_select::MusicDB::getInstance(); }
    std::string path() const { return dir_.file("musics.db"); }
    std::string query(const std::string& statement) { return sql(path(), statement); }
    // Parses a list text at class 1 into the parser given.
    static void parse(music_select::ParseMusicListJson& p, const std::string& text) {
        ASSERT_TRUE(p.parseText(text)) << p.getError();
    }

    tapband_test::ScratchDir dir_;
};

inline std::string songList(int n, const std::string& tag, int genreOffset) {
    std::string musics;
    std::string shelves[3];
    for (int id = 1; id <= n; ++id) {
        const int genre = 1 + (id + genreOffset) % 3;
        if (!musics.empty()) {
            musics += ",";
        }
        musics += "{\"id\":" + std::to_string(id) + ",\"name\":\"song " + std::to_string(id) + " " +
                  tag + "\",\"sample\":\"http://s/" + std::to_string(id) +
                  "\",\"scores\":\"http://c/" + std::to_string(id) +
                  "\",\"version\":1,\"new\":0,\"genre\":\"" + std::to_string(genre) +
                  "\",\"zip@2x\":\"http://z/" + std::to_string(id) +
                  "\",\"resource_img@2x\":\"http://i/" + std::to_string(id) +
                  "\",\"resource_version\":1}";
        std::string& shelf = shelves[genre - 1];
        shelf += (shelf.empty() ? "" : ",") + std::to_string(id);
    }
    std::string genres;
    std::string shelf;
    for (int g = 1; g <= 3; ++g) {
        genres += std::string(g > 1 ? "," : "") + "{\"id\":" + std::to_string(g) +
                  ",\"name\":\"genre " + std::to_string(g) + "\",\"sort\":" + std::to_string(g) +
                  ",\"resource_img@2x\":\"http://g/" + std::to_string(g) + "\"}";
        shelf += std::string(g > 1 ? "," : "") + "\"" + std::to_string(g) + "\":[" +
                 shelves[g - 1] + "]";
    }
    return "{\"musics\":[" + musics + "],\"genres\":[" + genres + "],\"shelf\":{" + shelf +
           "},\"instrument\":[{\"id\":1,\"resource_version\":1,\"resource_zip@2x\":\"http://r/"
           "1\"}]}";
}

}  // namespace db_test
