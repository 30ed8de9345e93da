/*
 * Times two costs of the song database and prints them: loading a whole catalogue into records,
 * set against a plain SQLite read of the same song table, and how long a caller is held up while
 * another thread merges a large list. Generated JSON goes through the same parse and merge steps
 * in both parts, each on its own fresh copy of the packaged database. The second part shares one
 * MusicDB between two threads, with atomic flags marking the worker's start and end.
 */
#include "bench/storage/catalogue_start_figures.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/storage/storage_bench.h"
#include "music_select/catalogue/ParseMusicListJson.h"
#include "music_select/db/MusicDB.h"

namespace storage_bench {

namespace {

constexpr int START_SONGS = 1000;
constexpr int MERGE_SONGS = 10000;
constexpr int GENRES = 20;
// Dividing a duration by this turns it into frames: 0.05 s comes to 3.0.
constexpr double FRAME_SECONDS = 1.0 / 60.0;

// A song list of `songs` songs over GENRES genres, every song on one shelf.
std::string songList(int songs) {
    std::string musics;
    std::vector<std::string> shelves(GENRES);
    for (int id = 1; id <= songs; ++id) {
        // Genres run from 1 to GENRES: song 19 gets 20 and song 20 wraps to 1, so 1000 songs put
        // 50 in each.
        const int genre = 1 + id % GENRES;
        char buf[512];
        // snprintf cuts an entry off at 511 characters, which would leave broken JSON, so longer
        // fields need a larger buffer. The comma goes before each entry but the first, so none
        // trails.
        std::snprintf(buf, sizeof buf,
                      R"(%s{"id":%d,"name":"Catalogue song %d","version":1,"new":0,)"
                      R"("genre":"%d","sample":"http://127.0.0.1/musics/%d_sample.mp3",)"
                      R"("scores":"http://127.0.0.1/musics/music%d_score.json",)"
                      R"("zip@2x":"http://127.0.0.1/zips/iPhoneRetina/music%d_data.zip",)"
                      R"("resource_img@2x":"http://127.0.0.1/zips/iPhoneRetina/music%d_image.zip",)"
                      R"("resource_version":1})",
                      id > 1 ? "," : "", id, id, genre, id, id, id, id);
        musics += buf;
        shelveSong(shelves, genre, id);
    }
    return songListJson(musics, shelves);
}

// What the start does with the database: the whole catalogue into records.
bool loadCatalogue(music_select::MusicDB& db, size_t* songs = nullptr) {
    std::vector<music_select::ShopMusic::S_MUSIC_DATA*> musics;
    std::vector<music_select::ShopGenre::S_GENRE_DATA*> genres;
    std::vector<int> myMusics;
    std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA*> instruments;
    const bool ok = db.loadMusicList(musics, genres, myMusics, instruments);
    if (songs) {
        *songs = musics.size();
    }
    // The records come back as raw pointers and are freed here even when the load reports failure.
    // The deletes fall inside the timed call, so the load figure includes them.
    for (auto* m : musics) {
        delete m;
    }
    for (auto* g : genres) {
        delete g;
    }
    for (auto* i : instruments) {
        delete i;
    }
    return ok;
}

// The baseline: every column of every song row read through one statement.
bool bareRead(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a connection even when the open fails, so it has to be closed
        // here too; closing null does nothing.
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, "select * from musics", -1, &st, nullptr) == SQLITE_OK;
    std::vector<std::string> keep;
    while (ok && sqlite3_step(st) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(st); ++c) {
            // The text belongs to the statement and is lost at the next step, hence the copy. An
            // SQL NULL comes back as a null pointer, which a std::string cannot be built from, so
            // it is kept as an empty string.
            const unsigned char* t = sqlite3_column_text(st, c);
            keep.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
        }
    }
    // The statement goes first, because sqlite3_close refuses while one is still open. After a
    // failed prepare it is null and finalizing it does nothing.
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

bool mergeList(music_select::MusicDB& db, const std::string& text) {
    music_select::ParseMusicListJson list(1);
    if (!list.parseText(text)) {
        std::printf("catalogue figures: the song list does not parse: %s\n",
                    list.getError().c_str());
        return false;
    }
    return db.margeSongList(list.musics, list.genres, list.instruments);
}

}  // namespace

void catalogueStartFigures() {
    if (!std::filesystem::exists(TAPBAND_PACKAGED_DB)) {
        std::printf("catalogue at start: no packaged database at %s (build the content first)\n",
                    TAPBAND_PACKAGED_DB);
        return;
    }
    const std::string dir = scratchDir();
    const std::string path = dir + "/musics.db";
    bool ok = freshCopy(path);
    music_select::MusicDB startDb(path);
    ok = ok && mergeList(startDb, songList(START_SONGS));
    size_t loaded = 0;
    const bool read = ok && loadCatalogue(startDb, &loaded);
    // Too few songs ends the function, but a load that reports failure with enough songs only
    // earns the notice below.
    if (!ok || loaded < START_SONGS) {
        std::printf(
            "catalogue at start: the %d-song catalogue could not be stored (%s, %zu "
            "songs read); no figures\n",
            START_SONGS, ok ? "stored" : "not stored", loaded);
        return;
    }
    if (!read) {
        std::printf("catalogue at start: the catalogue reads with gaps (%zu songs)\n", loaded);
    }
    // The read stands before "&& ok" so that it still runs after an earlier failure; the other
    // order would time an empty call.
    const double bare = medianSeconds(
        9, [] {}, [&] { ok = bareRead(path) && ok; });
    const double load = medianSeconds(
        9, [] {}, [&] { ok = loadCatalogue(startDb) && ok; });
    std::printf("catalogue at start (%d songs):\n", START_SONGS);
    std::printf("  bare read of the song rows:    %9.2f ms\n", bare * 1e3);
    std::printf("  load into records:             %9.2f ms  (%.2f x the bare read)\n", load * 1e3,
                load / bare);
    std::printf(
        "  a player sees: %.1f frames at 60 fps spent once behind the title's progress "
        "bar\n",
        load / FRAME_SECONDS);

    // The main thread's database calls while a worker merges a big list:
    // one recursive lock serialises them, so a call waits for the merge's
    // whole transaction.
    const std::string mergePath = dir + "/merge.db";
    // A second copy keeps the songs merged for the first part out of this merge.
    ok = freshCopy(mergePath);
    music_select::MusicDB db(mergePath);
    const std::string big = songList(MERGE_SONGS);
    std::vector<int> panels;
    const double idle = medianSeconds(
        31, [] {}, [&] { ok = db.getSavedPanels(panels) && ok; });
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    // Neither this nor mergeSeconds is atomic: the worker writes them, and they are read only
    // after the join.
    bool merged = false;
    double mergeSeconds = 0;
    std::thread worker([&] {
        const double t0 = nowSeconds();
        // Set before parsing begins, so early calls can find the lock free; the longest call is
        // therefore kept, not an average.
        started = true;
        merged = mergeList(db, big);
        mergeSeconds = nowSeconds() - t0;
        done = true;
    });
    while (!started) {
        std::this_thread::yield();
    }
    double longest = 0;
    int calls = 0;
    while (!done) {
        const double t0 = nowSeconds();
        panels.clear();
        db.getSavedPanels(panels);
        longest = std::max(longest, nowSeconds() - t0);
        ++calls;
        // About one database call per frame, as a screen would make them.
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    worker.join();
    if (!ok || !merged) {
        std::printf("merge on a worker: the merge failed; no figures\n");
        return;
    }
    std::printf("main thread during a %d-song merge on a worker (%d calls):\n", MERGE_SONGS, calls);
    std::printf("  one call, database idle:       %9.3f ms\n", idle * 1e3);
    std::printf("  parse and merge on the worker: %9.2f ms\n", mergeSeconds * 1e3);
    std::printf("  longest wait for the lock:     %9.2f ms  (%.0f x the idle call)\n",
                longest * 1e3, longest / idle);
    std::printf(
        "  a player sees: a screen that touches the database during the merge stands "
        "still for up to %.0f frames at 60 fps\n",
        longest / FRAME_SECONDS);
}

}  // namespace storage_bench
