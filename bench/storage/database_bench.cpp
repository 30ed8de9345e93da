// The music database merge of a 10,000-song list against a raw prepared
// bulk insert of the same rows in one transaction (target within 2 x), and
// parsing the list against the bare JSON parse of the same text (within 2 x).

#include <picojson.h>
#include <sqlite3.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/storage/storage_bench.h"
#include "music_select/catalogue/ParseMusicListJson.h"
#include "music_select/db/MusicDB.h"

namespace storage_bench {

namespace {

// With 20 genres over 10,000 songs, each shelf holds 500 ids, so the merge and the raw insert both
// write 10,000 shelf rows besides the songs.
constexpr int SONGS = 10000;
constexpr int GENRES = 20;

// Builds the list text in one pass: each song's JSON entry goes into one long string while its id
// goes onto the shelf of its genre. songListJson then wraps both. Ids run from 1 without gaps, so
// no song row is a duplicate. The genre is 1 + id % 20: song 1 goes to genre 2, song 19 to genre
// 20 and song 20 back to genre 1.
std::string songList() {
    std::string musics;
    std::vector<std::string> shelves(GENRES);
    for (int id = 1; id <= SONGS; ++id) {
        const int genre = 1 + id % GENRES;
        // An entry has to fit in 512 bytes, because snprintf cuts a longer one and the list would
        // no longer parse. Even the five-digit id 10000, which appears eight times in its entry,
        // fits, but longer addresses or new fields need a larger buffer.
        char buf[512];
        std::snprintf(
            buf, sizeof buf,
            R"(%s{"id":%d,"name":"Song number %d","sample":"http://127.0.0.1/musics/%d_sample.mp3",)"
            R"("scores":"http://127.0.0.1/musics/music%d_score.json","version":1,"new":%d,)"
            R"("genre":"888,%d","zip":"http://127.0.0.1/zips/iPhone/music%d_data.zip",)"
            R"("zip@2x":"http://127.0.0.1/zips/iPhoneRetina/music%d_data.zip",)"
            R"("resource_img@2x":"http://127.0.0.1/zips/iPhoneRetina/music%d_image.zip",)"
            R"("resource_img":"http://127.0.0.1/zips/iPhone/music%d_image.zip","resource_version":2})",
            id > 1 ? "," : "", id, id, id, id, id % 7 == 0, genre, id, id, id, id);
        musics += buf;
        shelveSong(shelves, genre, id);
    }
    return songListJson(musics, shelves);
}

// The same rows the merge writes, straight through one prepared statement
// per table inside one transaction.
bool rawInsert(const std::string& path, const music_select::ParseMusicListJson& list) {
    sqlite3* db = nullptr;
    // Without SQLITE_OPEN_CREATE a missing file is an error and not a new empty database, so the
    // caller must put a copy at path first.
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        // SQLite usually hands back a handle even when the open fails, and it still has to be
        // closed.
        sqlite3_close(db);
        return false;
    }
    sqlite3_stmt* song = nullptr;
    sqlite3_stmt* genre = nullptr;
    sqlite3_stmt* shelf = nullptr;
    sqlite3_stmt* sort = nullptr;
    // The chain stops at the first statement that does not prepare, and the transaction begins
    // only once all four are ready. The statements after a failed one stay null.
    bool ok =
        sqlite3_prepare_v2(db,
                           "insert into musics(id,genre,name,version,is_new,sample_url,zip_url,"
                           "scores_url,image_url,image_version) values(?,?,?,?,?,?,?,?,?,?)",
                           -1, &song, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db,
                           "insert into genres(id,name,image_url,image_version) values(?,?,?,?)",
                           -1, &genre, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "insert into genre_music(genre,sort,music) values(?,?,?)", -1,
                           &shelf, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "insert into genre_sort(id,sort) values(?,?)", -1, &sort, nullptr) ==
            SQLITE_OK &&
        sqlite3_exec(db, "BEGIN;", nullptr, nullptr, nullptr) == SQLITE_OK;
    auto text = [](sqlite3_stmt* st, int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite take its own copy of the text during the bind. Parameter
        // numbers count from 1, not 0.
        sqlite3_bind_text(st, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
    };
    // Once ok is false no further row is stepped, so the first failure decides the result. The
    // reset is needed before the same statement can be bound again for the next row. It keeps the
    // old bindings, which is why the loops below set every parameter each time.
    auto run = [&ok](sqlite3_stmt* st) {
        ok = ok && sqlite3_step(st) == SQLITE_DONE;
        sqlite3_reset(st);
    };
    for (const auto* m : list.musics) {
        if (!ok) {
            break;
        }
        sqlite3_bind_int(song, 1, m->id);
        sqlite3_bind_int(song, 2, m->genre);
        text(song, 3, m->name);
        sqlite3_bind_int(song, 4, m->version);
        sqlite3_bind_int(song, 5, m->is_new);
        text(song, 6, m->sample_url);
        text(song, 7, m->zip_url);
        text(song, 8, m->scores_url);
        text(song, 9, m->image_url);
        sqlite3_bind_int(song, 10, m->image_version);
        run(song);
    }
    for (const auto* g : list.genres) {
        sqlite3_bind_int(genre, 1, g->id);
        text(genre, 2, g->name);
        text(genre, 3, g->image_url);
        sqlite3_bind_int(genre, 4, g->image_version);
        run(genre);
        // The position on the shelf is the sort value, counted from 0: for genre 1, whose shelf
        // starts 20, 40, the rows are (1, 0, 20) and (1, 1, 40).
        for (size_t p = 0; p < g->music_ids.size(); ++p) {
            sqlite3_bind_int(shelf, 1, g->id);
            sqlite3_bind_int(shelf, 2, static_cast<int>(p));
            sqlite3_bind_int(shelf, 3, g->music_ids[p]);
            run(shelf);
        }
        sqlite3_bind_int(sort, 1, g->id);
        sqlite3_bind_int(sort, 2, g->sort);
        run(sort);
    }
    // A failed run skips the commit, and closing the connection then rolls the open transaction
    // back.
    ok = ok && sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK;
    // All statements must be finalized before the close, which otherwise refuses with SQLITE_BUSY.
    // Finalizing a null statement does nothing, so this also serves a failed prepare.
    sqlite3_finalize(song);
    sqlite3_finalize(genre);
    sqlite3_finalize(shelf);
    sqlite3_finalize(sort);
    sqlite3_close(db);
    return ok;
}

// The limit itself still counts as met: a ratio of exactly 2.0 against 2.0 passes.
const char* verdict(double ratio, double limit) {
    return ratio <= limit ? "met" : "MISSED";
}

}  // namespace

void databaseFigures() {
    const std::string text = songList();
    // This one parsed list feeds the raw insert and both merges, so all three write from the same
    // records. It has to outlive every timed call below.
    music_select::ParseMusicListJson list(1);
    if (!list.parseText(text)) {
        std::fprintf(stderr, "bench_storage: the song list does not parse: %s\n",
                     list.getError().c_str());
        return;
    }
    std::printf("song list: %d songs, %d genres, %zu bytes\n", SONGS, GENRES, text.size());

    // Parsing: our whole parse (text checks, picojson, records) against the
    // bare picojson parse of the same text.
    const double bare = medianSeconds(
        9, [] {},
        [&] {
            // The value is created and destroyed inside the timed call, so freeing the tree counts
            // here just as freeing the records counts for the song list. The error text is not
            // read, since the same text has already parsed above.
            picojson::value v;
            std::string err;
            picojson::parse(v, text.data(), text.data() + text.size(), &err);
        });
    const double ours = medianSeconds(
        9, [] {},
        [&] {
            music_select::ParseMusicListJson p(1);
            p.parseText(text);
        });
    std::printf("parse, bare JSON:              %9.2f ms\n", bare * 1e3);
    std::printf("parse, song list:              %9.2f ms\n", ours * 1e3);
    std::printf("ratio song list / bare JSON:   %9.2f x  (target <= 2 x: %s)\n", ours / bare,
                verdict(ours / bare, 2.0));

    if (!std::filesystem::exists(TAPBAND_PACKAGED_DB)) {
        std::printf("merge: no packaged database at %s (build the content first)\n",
                    TAPBAND_PACKAGED_DB);
        return;
    }
    const std::string dir = scratchDir();
    const std::string path = dir + "/musics.db";
    // One flag gathers the result of every copy and write, because a run that failed early would
    // look fast. A single failure drops all the merge figures.
    bool ok = true;
    // Each of the five runs starts from a fresh copy made outside the timing. The call stands left
    // of && so that an earlier failure does not skip it.
    const double raw = medianSeconds(
        5, [&] { ok = ok && freshCopy(path); }, [&] { ok = rawInsert(path, list) && ok; });
    // The merge of a first list (every row new) and of the next one (every row known).
    const double mergeNew = medianSeconds(
        5, [&] { ok = ok && freshCopy(path); },
        [&] { ok = music_select::MusicDB(path).margeMusicGenre(list.musics, list.genres) && ok; });
    // The empty setup is what makes the rows known: the file still holds what the last merge above
    // wrote. This measurement must therefore stay after that one, with no fresh copy between them.
    const double mergeKnown = medianSeconds(
        5, [] {},
        [&] { ok = music_select::MusicDB(path).margeMusicGenre(list.musics, list.genres) && ok; });
    if (!ok) {
        std::printf("merge: a write failed; no figures\n");
        return;
    }
    std::printf("raw bulk insert, one commit:   %9.2f ms\n", raw * 1e3);
    std::printf("merge, new rows:               %9.2f ms\n", mergeNew * 1e3);
    std::printf("merge, known rows:             %9.2f ms\n", mergeKnown * 1e3);
    // Both merges are divided by the same raw time. With a raw insert of 40 ms, a merge of 70 ms
    // gives 1.75 x and is met, while 90 ms gives 2.25 x and is missed.
    std::printf("ratio merge (new) / raw:       %9.2f x  (target <= 2 x: %s)\n", mergeNew / raw,
                verdict(mergeNew / raw, 2.0));
    std::printf("ratio merge (known) / raw:     %9.2f x  (target <= 2 x: %s)\n", mergeKnown / raw,
                verdict(mergeKnown / raw, 2.0));
}

}  // namespace storage_bench
