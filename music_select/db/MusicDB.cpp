/*
 * Keeps the song catalogue and the device's own state in one SQLite file: genres and their
 * shelves, my-music, play results, installed versions, zip file lists, panels, backgrounds and
 * genre colours. The constructor settles path_, copying the packaged database into the writable
 * folder when none is there yet. A database operation then takes the recursive mutex, opens its
 * own connection on path_, prepares its statements, does its work and closes the connection on
 * return. Single-statement writes go through writeOne, while the catalogue merges go through
 * runMerges, which reads existing rows before it writes. Failure is reported as false, and a write
 * that fails inside its transaction is rolled back.
 */
#include "music_select/db/MusicDB.h"

#include <sqlite3.h>

#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "engine/platform/file_utils.h"
#include "util/FileUtil.h"

namespace music_select {

namespace {

// One connection for one operation.
class Connection {
public:
    Connection() = default;
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    // SQLite can hand back a handle even when opening fails, so the close belongs here and not
    // only after a successful open. The v2 form also accepts statements that are still alive: the
    // connection then lingers until the last of them is finalized. runMerges depends on this.
    ~Connection() { sqlite3_close_v2(db_); }

    // Never creates the file: a missing database is a failure, not an empty one.
    bool open(const std::string& path) {
        // SQLite would take an empty name as a request for a private temporary database. Refusing
        // it turns a path_ that was never set into a plain failure of every operation.
        if (path.empty()) {
            return false;
        }
        if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            return false;
        }
        // While another connection holds a conflicting lock, SQLite keeps retrying for up to 5000
        // ms before it reports the database as busy.
        sqlite3_busy_timeout(db_, 5000);
        return true;
    }
    bool exec(const char* sql) {
        return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// Owns one prepared statement and finalizes it when it goes out of scope. The cycle is prepare
// once, then bind, step and reset for each use. Parameter indexes given to bind start at 1, while
// the column indexes of the readers start at 0.
class Statement {
public:
    Statement() = default;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(st_); }

    bool prepare(Connection& c, const char* sql) {
        // SQLite returns OK with a null statement for text that holds no SQL, so the pointer is
        // tested too. Each object is prepared once: a second call would overwrite st_ without
        // finalizing the first statement.
        return sqlite3_prepare_v2(c.get(), sql, -1, &st_, nullptr) == SQLITE_OK && st_;
    }
    Statement& bind(int index, int value) {
        sqlite3_bind_int(st_, index, value);
        return *this;
    }
    Statement& bind(int index, const std::string& value) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once, so the string need not outlive the
        // call. The length is passed explicitly, so an embedded zero byte does not cut the value
        // short.
        sqlite3_bind_text(st_, index, value.c_str(), static_cast<int>(value.size()),
                          SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return sqlite3_step(st_); }
    // Runs the bound statement to its end; true when it finished.
    bool run() {
        // The outcome is taken before the reset, which makes the statement ready for the next row
        // of a loop. Clearing the bindings means a parameter that is not bound again becomes NULL
        // and cannot carry over a value from the previous row.
        const bool done = sqlite3_step(st_) == SQLITE_DONE;
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
        return done;
    }
    // Used where rows are read one at a time with step(). SQLite refuses new bindings on a
    // statement that has been stepped and not reset, so this must come before the next bind, and
    // after the columns have been read.
    void reset() {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
    int integer(int column) const { return sqlite3_column_int(st_, column); }
    // NULL reads as an empty string.
    std::string text(int column) const {
        // The text is fetched before its byte count, because the fetch may convert the value and
        // the count must be that of the converted text. SQLite owns the buffer and drops it at the
        // next step or reset, hence the copy.
        const unsigned char* t = sqlite3_column_text(st_, column);
        return t ? std::string(reinterpret_cast<const char*>(t),
                               static_cast<size_t>(sqlite3_column_bytes(st_, column)))
                 : std::string();
    }
    bool isNull(int column) const { return sqlite3_column_type(st_, column) == SQLITE_NULL; }
    // A flag is set only when it holds exactly 1.
    bool flag(int column) const { return integer(column) == 1; }
    // A stored result outside 0..4 is refused and reads as none, so no
    // table is ever indexed with it.
    int result(int column) const {
        const int v = integer(column);
        return v >= 0 && v <= MusicDB::RESULT_MAX ? v : 0;
    }

private:
    sqlite3_stmt* st_ = nullptr;
};

// The range has to agree with the three-entry SQL tables in updateGameResult and updateTapResult,
// which are indexed directly with the checked value.
bool validDifficulty(int difficulty) {
    return difficulty >= 0 && difficulty < ShopMusic::DIFFICULTY_COUNT;
}

bool validResult(int result) {
    return result >= 0 && result <= MusicDB::RESULT_MAX;
}

// A function-local static is built at first use, so it does not depend on the order in which other
// globals are initialised. Both users hold instanceMutex() while they touch the pointer.
std::unique_ptr<MusicDB>& instance() {
    static std::unique_ptr<MusicDB> db;
    return db;
}

std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}

// loadMusicList reads these columns by position, from id at 0 to hi_score_3 at 23. Inserting or
// moving a name here means renumbering the reads there.
const char* const SONG_COLUMNS =
    "select id,genre,name,version,is_new,preinstall,is_sample_music,sample_url,"
    "sample_inner_version,zip_url,scores_url,data_inner_version,image_url,image_version,"
    "image_inner_version,tap_result_1,tap_result_2,tap_result_3,game_result_1,game_result_2,"
    "game_result_3,hi_score_1,hi_score_2,hi_score_3 from musics";

}  // namespace

// The returned pointer stays owned by the holder above. It becomes invalid at reset(), after which
// the next call builds a new object and settles its path again.
MusicDB* MusicDB::getInstance() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    if (!instance()) {
        instance().reset(new MusicDB());
    }
    return instance().get();
}

void MusicDB::reset() {
    std::lock_guard<std::mutex> lock(instanceMutex());
    instance().reset();
}

MusicDB::MusicDB() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->getWritablePath() + DATABASE_NAME;
    // A database already in the writable folder wins over the packaged one, so what the device has
    // stored there is not overwritten by a later start.
    if (engine::FileUtils::isAbsolutePath(path) && files->isFileExist(path)) {
        path_ = path;
        return;
    }
    // Found through the search paths once they are set, else in the package.
    std::string packaged = files->fullPathForFilename(DATABASE_NAME);
    if (!files->isFileExist(packaged)) {
        packaged = files->fullPathForFilename(PACKAGED_DATABASE);
    }
    // Written whole to a temporary file, synced, then renamed into place.
    if (files->isFileExist(packaged) && util::FileUtil::copyFile(packaged, path)) {
        path_ = path;
    }
}

// Uses the given file as it is: nothing is searched for or copied, and a missing file shows up as
// a failed open in each operation.
MusicDB::MusicDB(std::string databasePath) : path_(std::move(databasePath)) {}

MusicDB::~MusicDB() = default;

// Runs one statement in its own transaction; bind receives the prepared statement and fills its
// parameters. True means the statement finished and was committed, not that a row changed: an
// update or delete whose id matches nothing also succeeds. The mutex is recursive because addMusic
// already holds it when it calls this.
template <typename Bind>
bool MusicDB::writeOne(const char* sql, Bind bind) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    Statement st;
    if (!c.open(path_) || !st.prepare(c, sql) || !c.exec("BEGIN;")) {
        return false;
    }
    bind(st);
    if (st.step() == SQLITE_DONE && c.exec("COMMIT;")) {
        return true;
    }
    c.exec("ROLLBACK;");
    return false;
}

// Fills the caller's lists from the whole database. Genres are replaced, my-music ids are
// replaced, songs are updated in place or appended, and instruments are only appended. New records
// are allocated with new and left to the caller. A false return can come after the lists were
// already changed, so the caller still has to dispose of what they hold.
bool MusicDB::loadMusicList(std::vector<ShopMusic::S_MUSIC_DATA*>& musics,
                            std::vector<ShopGenre::S_GENRE_DATA*>& genres,
                            std::vector<int>& myMusics,
                            std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    Statement sortSt, genreSt, shelfSt, mySt, songSt, useSt, instSt;
    // Every statement is prepared before any list is touched, so a missing table or column returns
    // false with the caller's data unchanged.
    if (!c.open(path_) || !sortSt.prepare(c, "select id, sort from genre_sort order by sort asc") ||
        !genreSt.prepare(c,
                         "select name,image_url,image_version,image_inner_version from genres "
                         "where id=?") ||
        !shelfSt.prepare(c, "select music from genre_music where genre=? order by sort asc") ||
        !mySt.prepare(c, "select id from my_musics order by updated desc") ||
        !songSt.prepare(c, SONG_COLUMNS) ||
        !useSt.prepare(c, "select id from instrument_use order by id desc") ||
        !instSt.prepare(c, "select version,inner_version,data_url from instruments where id=?")) {
        return false;
    }
    bool ok = true;
    // A step loop also stops on errors such as a busy or damaged file. Only SQLITE_DONE is a true
    // end; anything else marks the load as failed, and no later step sets ok back to true.
    auto endOf = [&ok](int rc) {
        if (rc != SQLITE_DONE) {
            ok = false;
        }
    };

    // 1, 2. The genres in ascending sort order, then their rows.
    for (auto* g : genres) {
        // The old genre records are freed here, so they must have been allocated with new, and no
        // pointer to them may be used after this call.
        delete g;
    }
    genres.clear();
    int rc;
    while ((rc = sortSt.step()) == SQLITE_ROW) {
        auto* g = new ShopGenre::S_GENRE_DATA();
        g->id = sortSt.integer(0);
        g->sort = sortSt.integer(1);
        genres.push_back(g);
    }
    endOf(rc);
    for (auto* g : genres) {
        genreSt.bind(1, g->id);
        if (genreSt.step() != SQLITE_ROW) {
            // A genre named in genre_sort but absent from genres fails the load. The remaining
            // genres keep their default fields, and the later steps still run.
            ok = false;
            genreSt.reset();
            break;
        }
        g->name = genreSt.text(0);
        g->image_url = genreSt.text(1);
        g->image_version = genreSt.integer(2);
        g->image_inner_version = genreSt.integer(3);
        // The statement has to be reset before the next genre's id can be bound. The texts read
        // above are copies, so they survive it.
        genreSt.reset();
    }

    // 3, 4. The shelves and the my-music list name the songs that must exist.
    std::unordered_set<int> referenced;
    for (auto* g : genres) {
        shelfSt.bind(1, g->id);
        while ((rc = shelfSt.step()) == SQLITE_ROW) {
            // Ids are appended in ascending sort order, which is the order on the shelf. A song
            // may stand on several shelves; the set keeps its id once for the existence check in
            // step 6.
            g->music_ids.push_back(shelfSt.integer(0));
            referenced.insert(g->music_ids.back());
        }
        endOf(rc);
        shelfSt.reset();
    }
    myMusics.clear();
    while ((rc = mySt.step()) == SQLITE_ROW) {
        myMusics.push_back(mySt.integer(0));
        referenced.insert(myMusics.back());
    }
    endOf(rc);

    // 5. Every song row, into the caller's record of that id or a new one.
    std::unordered_map<int, ShopMusic::S_MUSIC_DATA*> byId;
    byId.reserve(musics.size());
    for (auto* m : musics) {
        byId.emplace(m->id, m);
    }
    while ((rc = songSt.step()) == SQLITE_ROW) {
        const int id = songSt.integer(0);
        ShopMusic::S_MUSIC_DATA* m;
        // Writing into the caller's existing record keeps pointers to it valid. Adding each new
        // record to byId as well makes a repeated id land in the same record.
        if (auto it = byId.find(id); it != byId.end()) {
            m = it->second;
        } else {
            m = new ShopMusic::S_MUSIC_DATA();
            musics.push_back(m);
            byId.emplace(id, m);
        }
        m->id = id;
        m->genre = songSt.integer(1);
        m->name = songSt.text(2);
        m->version = songSt.integer(3);
        m->is_new = songSt.flag(4);
        m->preinstall = songSt.flag(5);
        m->is_sample_music = songSt.flag(6);
        m->sample_url = songSt.text(7);
        m->sample_inner_version = songSt.integer(8);
        m->zip_url = songSt.text(9);
        m->scores_url = songSt.text(10);
        m->data_inner_version = songSt.integer(11);
        m->image_url = songSt.text(12);
        m->image_version = songSt.integer(13);
        m->image_inner_version = songSt.integer(14);
        // Each kind of result fills three neighbouring columns, one per difficulty. For d = 1 the
        // reads are column 16 for tap_result_2, 19 for game_result_2 and 22 for hi_score_2. Scores
        // are taken as stored; only the two results are limited to their range.
        for (int d = 0; d < ShopMusic::DIFFICULTY_COUNT; ++d) {
            m->tap_result[d] = songSt.result(15 + d);
            m->game_result[d] = songSt.result(18 + d);
            m->hi_score[d] = songSt.integer(21 + d);
        }
    }
    endOf(rc);

    // 6.
    for (int id : referenced) {
        // A shelf or my-music entry without a song record makes the load fail, so a true result
        // means each of those ids can be looked up in the song list.
        if (byId.count(id) == 0) {
            ok = false;
            break;
        }
    }

    // 7. The instruments in use that the list does not hold yet, ascending.
    std::set<int> used;
    while ((rc = useSt.step()) == SQLITE_ROW) {
        // The ordered set gives the ascending order and drops repeated ids, whatever order the
        // query delivers.
        used.insert(useSt.integer(0));
    }
    endOf(rc);
    std::unordered_set<int> held;
    for (auto* i : instruments) {
        held.insert(i->id);
    }
    for (int id : used) {
        // An instrument the caller already holds is neither read again nor appended a second time;
        // its record keeps its present values.
        if (held.count(id) > 0) {
            continue;
        }
        instSt.bind(1, id);
        if (instSt.step() != SQLITE_ROW) {
            ok = false;
            break;
        }
        auto* inst = new InstrumentModel::S_INSTRUMENT_DATA();
        inst->id = id;
        inst->version = instSt.integer(0);
        inst->inner_version = instSt.integer(1);
        inst->data_url = instSt.text(2);
        instruments.push_back(inst);
        instSt.reset();
    }
    return ok;
}

namespace {

// The song and genre merge in its two phases: the reads of the existing rows
// (outside any transaction), then the writes (inside the caller's).
// Looks each item's row up by its id: onRow reads a found row into the item,
// exists says which were found. False on a database error.
template <typename T, typename OnRow>
bool lookUpRows(Statement& st, const std::vector<T*>& items, std::vector<bool>& exists,
                OnRow onRow) {
    // The flags run parallel to items: exists[i] belongs to items[i], and write() relies on
    // neither list changing in between. With ids 7 and 9 and only 9 stored, the result is {false,
    // true}, and only the second record is passed to onRow.
    exists.assign(items.size(), false);
    for (size_t i = 0; i < items.size(); ++i) {
        st.bind(1, items[i]->id);
        const int rc = st.step();
        if (rc == SQLITE_ROW) {
            // The columns can be read only while the statement stands on the row, so onRow has to
            // run before the reset below.
            onRow(items[i]);
            exists[i] = true;
        } else if (rc != SQLITE_DONE) {
            return false;
        }
        st.reset();
    }
    return true;
}

// Merges a song list into the stored catalogue without losing what belongs to the device. Listed
// fields such as name, URLs and versions go from the records to the tables. Preinstall and sample
// flags, inner versions, results and scores go the other way, from the tables into the records. It
// holds references to the caller's lists, which must outlive it, and needs prepare, read and write
// in that order.
class SongMerge {
public:
    SongMerge(std::vector<ShopMusic::S_MUSIC_DATA*>& musics,
              std::vector<ShopGenre::S_GENRE_DATA*>& genres)
        : musics_(musics), genres_(genres) {}

    bool prepare(Connection& c) {
        return songState.prepare(c,
                                 "select preinstall,is_sample_music,sample_inner_version,"
                                 "data_inner_version,image_inner_version,tap_result_1,"
                                 "tap_result_2,tap_result_3,game_result_1,game_result_2,"
                                 "game_result_3,hi_score_1,hi_score_2,hi_score_3 from musics "
                                 "where id=?") &&
               genreState.prepare(c, "select image_inner_version from genres where id=?") &&
               updateSong.prepare(c,
                                  "update musics set genre=?,name=?,version=?,is_new=?,"
                                  "sample_url=?,zip_url=?,scores_url=?,image_url=?,"
                                  "image_version=? where id=?") &&
               insertSong.prepare(c,
                                  "insert into musics(id,genre,name,version,is_new,sample_url,"
                                  "zip_url,scores_url,image_url,image_version) "
                                  "values(?,?,?,?,?,?,?,?,?,?)") &&
               clearSort.prepare(c, "delete from genre_sort;") &&
               clearShelves.prepare(c, "delete from genre_music;") &&
               updateGenre.prepare(c,
                                   "update genres set name=?,image_url=?,image_version=? "
                                   "where id=?") &&
               insertGenre.prepare(c,
                                   "insert into genres(id,name,image_url,image_version) "
                                   "values(?,?,?,?)") &&
               insertShelf.prepare(c, "insert into genre_music(genre,sort,music) values(?,?,?)") &&
               insertSort.prepare(c, "insert into genre_sort(id,sort) values(?,?)");
    }

    // Which rows exist, and the device's own state of each into its record.
    bool read() {
        // A song without a row keeps the device fields its record came with. For one with a row
        // they are overwritten even if the write phase later fails, since a rollback restores the
        // tables but not the records.
        return lookUpRows(songState, musics_, songExists_,
                          [this](ShopMusic::S_MUSIC_DATA* m) {
                              m->preinstall = songState.flag(0);
                              m->is_sample_music = songState.flag(1);
                              m->sample_inner_version = songState.integer(2);
                              m->data_inner_version = songState.integer(3);
                              m->image_inner_version = songState.integer(4);
                              for (int d = 0; d < ShopMusic::DIFFICULTY_COUNT; ++d) {
                                  // Columns 5 to 7 are tap results, 8 to 10 game results and 11 to
                                  // 13 scores. These offsets belong to the query in prepare and
                                  // differ from those in loadMusicList.
                                  m->tap_result[d] = songState.result(5 + d);
                                  m->game_result[d] = songState.result(8 + d);
                                  m->hi_score[d] = songState.integer(11 + d);
                              }
                          }) &&
               lookUpRows(genreState, genres_, genreExists_, [this](ShopGenre::S_GENRE_DATA* g) {
                   g->image_inner_version = genreState.integer(0);
               });
    }

    bool write() {
        for (size_t i = 0; i < musics_.size(); ++i) {
            const ShopMusic::S_MUSIC_DATA* m = musics_[i];
            if (songExists_[i]) {
                // The update leaves out the device's own columns, so results and installed
                // versions survive a new list. Its id is the last parameter because it sits in the
                // where clause, while the insert below takes it first.
                updateSong.bind(1, m->genre)
                    .bind(2, m->name)
                    .bind(3, m->version)
                    .bind(4, m->is_new ? 1 : 0)
                    .bind(5, m->sample_url)
                    .bind(6, m->zip_url)
                    .bind(7, m->scores_url)
                    .bind(8, m->image_url)
                    .bind(9, m->image_version)
                    .bind(10, m->id);
                if (!updateSong.run()) {
                    return false;
                }
            } else {
                insertSong.bind(1, m->id)
                    .bind(2, m->genre)
                    .bind(3, m->name)
                    .bind(4, m->version)
                    .bind(5, m->is_new ? 1 : 0)
                    .bind(6, m->sample_url)
                    .bind(7, m->zip_url)
                    .bind(8, m->scores_url)
                    .bind(9, m->image_url)
                    .bind(10, m->image_version);
                if (!insertSong.run()) {
                    return false;
                }
            }
        }
        // Order and shelves are rebuilt from nothing, so genres and songs the new list no longer
        // names lose their place. Their rows in genres and musics stay. Since loadMusicList starts
        // from genre_sort, a genre without an entry there is no longer loaded. An empty genre list
        // therefore leaves no genre listed.
        if (!clearSort.run() || !clearShelves.run()) {
            return false;
        }
        for (size_t i = 0; i < genres_.size(); ++i) {
            const ShopGenre::S_GENRE_DATA* g = genres_[i];
            if (genreExists_[i]) {
                updateGenre.bind(1, g->name)
                    .bind(2, g->image_url)
                    .bind(3, g->image_version)
                    .bind(4, g->id);
                if (!updateGenre.run()) {
                    return false;
                }
            } else {
                insertGenre.bind(1, g->id)
                    .bind(2, g->name)
                    .bind(3, g->image_url)
                    .bind(4, g->image_version);
                if (!insertGenre.run()) {
                    return false;
                }
            }
            for (size_t p = 0; p < g->music_ids.size(); ++p) {
                // The position in music_ids becomes the sort value. A shelf {30, 10} is stored as
                // 30 with sort 0 and 10 with sort 1, and loadMusicList reads it back in that
                // order.
                insertShelf.bind(1, g->id).bind(2, static_cast<int>(p)).bind(3, g->music_ids[p]);
                if (!insertShelf.run()) {
                    return false;
                }
            }
            insertSort.bind(1, g->id).bind(2, g->sort);
            if (!insertSort.run()) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<ShopMusic::S_MUSIC_DATA*>& musics_;
    std::vector<ShopGenre::S_GENRE_DATA*>& genres_;
    std::vector<bool> songExists_;
    std::vector<bool> genreExists_;
    Statement songState, genreState, updateSong, insertSong, clearSort, clearShelves, updateGenre,
        insertGenre, insertShelf, insertSort;
};

// The instrument merge, in the same two phases.
class InstrumentMerge {
public:
    explicit InstrumentMerge(std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments)
        : instruments_(instruments) {}

    // Clearing and refilling instrument_use replaces the set of instruments in use, while the rows
    // in instruments are only updated or added.
    bool prepare(Connection& c) {
        return state.prepare(c, "select inner_version from instruments where id=?") &&
               update.prepare(c, "update instruments set version=?,data_url=? where id=?") &&
               insert.prepare(c, "insert into instruments(id,version,data_url) values(?,?,?)") &&
               clearUse.prepare(c, "delete from instrument_use;") &&
               insertUse.prepare(c, "insert into instrument_use(id) values(?)");
    }

    bool read() {
        return lookUpRows(state, instruments_, exists_,
                          [this](InstrumentModel::S_INSTRUMENT_DATA* inst) {
                              // The installed version comes from the device's row. write() does
                              // not store it, so a new list cannot make an instrument look
                              // installed or removed.
                              inst->inner_version = state.integer(0);
                          });
    }

    bool write() {
        for (size_t i = 0; i < instruments_.size(); ++i) {
            const InstrumentModel::S_INSTRUMENT_DATA* inst = instruments_[i];
            const bool ok =
                exists_[i]
                    ? update.bind(1, inst->version).bind(2, inst->data_url).bind(3, inst->id).run()
                    : insert.bind(1, inst->id).bind(2, inst->version).bind(3, inst->data_url).run();
            if (!ok) {
                return false;
            }
        }
        // The use list must be emptied before it is refilled, so that it names exactly the
        // instruments of this list. An empty list leaves no instrument in use.
        if (!clearUse.run()) {
            return false;
        }
        for (const auto* inst : instruments_) {
            if (!insertUse.bind(1, inst->id).run()) {
                return false;
            }
        }
        return true;
    }

private:
    std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments_;
    std::vector<bool> exists_;
    Statement state, update, insert, clearUse, insertUse;
};

// Prepares and reads every merge first, then writes them all inside one
// deferred transaction with one commit. The lookups share one read
// transaction, so the file is locked once rather than once per row.
template <typename... Merges>
bool runMerges(const std::string& path, Merges&... merges) {
    // The merges belong to the caller and outlive this connection, so their statements are
    // finalized after it is closed. That order works because Connection closes with
    // sqlite3_close_v2.
    Connection c;
    // The folds run from left to right and stop at the first false, here and in the read and write
    // phases. Nothing has been changed in the file if this line fails.
    if (!c.open(path) || !(merges.prepare(c) && ...) || !c.exec("BEGIN DEFERRED;")) {
        return false;
    }
    const bool read = (merges.read() && ...);
    // The read transaction is ended either way before the write one begins, as SQLite does not
    // nest BEGIN. The callers hold the MusicDB mutex across both, so no other operation of this
    // object can alter the rows between lookup and write.
    if (!c.exec(read ? "COMMIT;" : "ROLLBACK;") || !read) {
        return false;
    }
    if (!c.exec("BEGIN DEFERRED;")) {
        return false;
    }
    if ((merges.write() && ...) && c.exec("COMMIT;")) {
        return true;
    }
    // Undoes the writes of every merge in the pack. If the instruments fail in margeSongList, the
    // songs and genres written just before are taken back too.
    c.exec("ROLLBACK;");
    return false;
}

}  // namespace

bool MusicDB::margeMusicGenre(std::vector<ShopMusic::S_MUSIC_DATA*>& musics,
                              std::vector<ShopGenre::S_GENRE_DATA*>& genres) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    SongMerge songs(musics, genres);
    return runMerges(path_, songs);
}

bool MusicDB::margeInst(std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    InstrumentMerge merge(instruments);
    return runMerges(path_, merge);
}

// Songs, genres and instruments are committed together or not at all. Calling margeMusicGenre and
// then margeInst would instead commit twice, and a failure of the second would leave the first in
// place.
bool MusicDB::margeSongList(std::vector<ShopMusic::S_MUSIC_DATA*>& musics,
                            std::vector<ShopGenre::S_GENRE_DATA*>& genres,
                            std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    SongMerge songs(musics, genres);
    InstrumentMerge merge(instruments);
    return runMerges(path_, songs, merge);
}

// Makes sure a row with this id exists, so a repeated call is a success that writes nothing. The
// mutex is held from the lookup to the insert, which keeps another call on this object from adding
// the same id in between.
bool MusicDB::addMusic(int musicId) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    {
        // The inner block closes the lookup's connection before writeOne opens its own.
        Connection c;
        Statement st;
        if (!c.open(path_) || !st.prepare(c, "select id from musics where id=?")) {
            return false;
        }
        st.bind(1, musicId);
        const int rc = st.step();
        if (rc == SQLITE_ROW) {
            return true;
        }
        if (rc != SQLITE_DONE) {
            return false;
        }
    }
    // Only the id is given; the other columns take the table's defaults until a merge or an update
    // fills them.
    return writeOne("insert into musics(id) values(?)",
                    [musicId](Statement& st) { st.bind(1, musicId); });
}

bool MusicDB::updatePreinstallState(int musicId, bool preinstall, bool sampleMusic) {
    return writeOne(
        "update musics set preinstall=?,is_sample_music=? where id=?", [&](Statement& st) {
            st.bind(1, preinstall ? 1 : 0).bind(2, sampleMusic ? 1 : 0).bind(3, musicId);
        });
}

// The time is stored as fixed-width UTC text with milliseconds, so comparing the texts compares
// the times. loadMusicList sorts by it in descending order, which puts the song added last at the
// front.
bool MusicDB::addMyMusic(int musicId) {
    return writeOne(
        "insert into my_musics(id,updated) values(?,strftime('%Y-%m-%d %H:%M:%f','now'))",
        [musicId](Statement& st) { st.bind(1, musicId); });
}

// Renewing the time is what moves the song to the front of the list at the next load. No position
// is stored, so no other row has to change.
bool MusicDB::updateMyMusic(int musicId) {
    return writeOne("update my_musics set updated=strftime('%Y-%m-%d %H:%M:%f','now') where id=?",
                    [musicId](Statement& st) { st.bind(1, musicId); });
}

bool MusicDB::deleteMyMusic(int musicId) {
    return writeOne("delete from my_musics where id=?",
                    [musicId](Statement& st) { st.bind(1, musicId); });
}

bool MusicDB::updateVersion(VERSION_TYPE type, int id, int version) {
    // Indexed by the enum value, so the entries must stand in the order of VERSION_TYPE, with
    // VERSION_INSTRUMENT last. A new type needs its statement here and a new upper bound below.
    static const char* const SQL[] = {
        "update genres set image_inner_version=? where id=?",
        "update musics set image_inner_version=? where id=?",
        "update musics set sample_inner_version=? where id=?",
        "update musics set data_inner_version=? where id=?",
        "update instruments set inner_version=? where id=?",
    };
    const int t = static_cast<int>(type);
    if (t < 0 || t > VERSION_INSTRUMENT) {
        return false;
    }
    return writeOne(SQL[t], [&](Statement& st) { st.bind(1, version).bind(2, id); });
}

// Stores result and score together, replacing what was there even if it was better; any comparison
// is up to the caller. Difficulty counts from 0 and the columns from 1, so difficulty 2 with
// result 4 sets game_result_3 to 4. The score is stored without a range check.
bool MusicDB::updateGameResult(int musicId, int difficulty, int result, int score) {
    static const char* const SQL[] = {
        "update musics set game_result_1=?,hi_score_1=? where id=?",
        "update musics set game_result_2=?,hi_score_2=? where id=?",
        "update musics set game_result_3=?,hi_score_3=? where id=?",
    };
    if (!validDifficulty(difficulty) || !validResult(result)) {
        return false;
    }
    return writeOne(SQL[difficulty],
                    [&](Statement& st) { st.bind(1, result).bind(2, score).bind(3, musicId); });
}

bool MusicDB::updateTapResult(int musicId, int difficulty, int result) {
    static const char* const SQL[] = {
        "update musics set tap_result_1=? where id=?",
        "update musics set tap_result_2=? where id=?",
        "update musics set tap_result_3=? where id=?",
    };
    if (!validDifficulty(difficulty) || !validResult(result)) {
        return false;
    }
    return writeOne(SQL[difficulty], [&](Statement& st) { st.bind(1, result).bind(2, musicId); });
}

// Writes all nine result columns of each song in one transaction. The whole list is checked before
// the database is opened, so one null entry or one result out of range refuses every song. An
// empty list succeeds without changing a row.
bool MusicDB::updateGameStateList(const std::vector<ShopMusic*>& musics) {
    for (const ShopMusic* m : musics) {
        if (!m) {
            return false;
        }
        for (int d = 0; d < ShopMusic::DIFFICULTY_COUNT; ++d) {
            if (!validResult(m->data.tap_result[d]) || !validResult(m->data.game_result[d])) {
                return false;
            }
        }
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    Statement st;
    if (!c.open(path_) ||
        !st.prepare(c,
                    "update musics set tap_result_1=?,tap_result_2=?,tap_result_3=?,"
                    "game_result_1=?,game_result_2=?,game_result_3=?,hi_score_1=?,hi_score_2=?,"
                    "hi_score_3=? where id=?") ||
        !c.exec("BEGIN;")) {
        return false;
    }
    for (const ShopMusic* m : musics) {
        const ShopMusic::S_MUSIC_DATA& d = m->data;
        st.bind(1, d.tap_result[0]).bind(2, d.tap_result[1]).bind(3, d.tap_result[2]);
        st.bind(4, d.game_result[0]).bind(5, d.game_result[1]).bind(6, d.game_result[2]);
        st.bind(7, d.hi_score[0]).bind(8, d.hi_score[1]).bind(9, d.hi_score[2]).bind(10, d.id);
        if (!st.run()) {
            c.exec("ROLLBACK;");
            return false;
        }
    }
    if (c.exec("COMMIT;")) {
        return true;
    }
    c.exec("ROLLBACK;");
    return false;
}

// Collects the installed version of each item, grouped by kind and then by id. The result is built
// aside and moved into out only after the last query ended properly, so a failure leaves out as it
// was. On success each kind has an entry, even if its map is empty.
bool MusicDB::getInstalledVersions(std::map<std::string, std::map<int, int>>& out) {
    static const struct {
        const char* kind;
        const char* sql;
    } QUERIES[] = {
        {"genre_image", "select id,image_inner_version from genres"},
        {"music_image", "select id,image_inner_version from musics"},
        {"music_sample", "select id,sample_inner_version from musics"},
        {"music_data", "select id,data_inner_version from musics"},
        {"instrument", "select id,inner_version from instruments"},
    };
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    if (!c.open(path_)) {
        return false;
    }
    std::map<std::string, std::map<int, int>> found;
    for (const auto& q : QUERIES) {
        Statement st;
        if (!st.prepare(c, q.sql)) {
            return false;
        }
        std::map<int, int>& versions = found[q.kind];
        int rc;
        while ((rc = st.step()) == SQLITE_ROW) {
            // SQLite reads NULL as the integer 0, so the null test is needed to tell an unset
            // version from a stored version 0. Negative versions are left out as well.
            if (!st.isNull(1) && st.integer(1) >= 0) {
                versions[st.integer(0)] = st.integer(1);
            }
        }
        if (rc != SQLITE_DONE) {
            return false;
        }
    }
    out = std::move(found);
    return true;
}

// Appends to files without clearing it, and skips NULL names. On false the list may already hold
// some of the names, so it should not be taken as complete.
bool MusicDB::getZipfiles(ZIP_TYPE type, int id, int version, std::vector<std::string>& files) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    Statement st;
    if (!c.open(path_) ||
        !st.prepare(c, "select file from zips where type=? and id=? and version=?")) {
        return false;
    }
    st.bind(1, static_cast<int>(type)).bind(2, id).bind(3, version);
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        if (!st.isNull(0)) {
            files.push_back(st.text(0));
        }
    }
    return rc == SQLITE_DONE;
}

// Removes only the rows that list the files; nothing on disk is touched here. Success does not
// mean that rows existed for this version.
bool MusicDB::deleteZipfiles(ZIP_TYPE type, int id, int version) {
    return writeOne("delete from zips where type=? and id=? and version=?", [&](Statement& st) {
        st.bind(1, static_cast<int>(type)).bind(2, id).bind(3, version);
    });
}

// The names are stored all together or not at all, so getZipfiles does not see half a list after a
// failure. Rows already present for the same type, id and version are not removed first.
bool MusicDB::addZipFiles(ZIP_TYPE type, int id, int version,
                          const std::vector<std::string>& files) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    Statement st;
    if (!c.open(path_) ||
        !st.prepare(c, "insert into zips(type,id,version,file) values(?,?,?,?) ") ||
        !c.exec("BEGIN;")) {
        return false;
    }
    for (const std::string& f : files) {
        // run() clears the bindings, so all four parameters are bound again for each file,
        // although three of them do not change.
        if (!st.bind(1, static_cast<int>(type)).bind(2, id).bind(3, version).bind(4, f).run()) {
            c.exec("ROLLBACK;");
            return false;
        }
    }
    if (c.exec("COMMIT;")) {
        return true;
    }
    c.exec("ROLLBACK;");
    return false;
}

bool MusicDB::getSavedPanels(std::vector<int>& panels) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    Statement st;
    if (!c.open(path_) || !st.prepare(c, "select id from panels")) {
        return false;
    }
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        panels.push_back(st.integer(0));
    }
    return rc == SQLITE_DONE;
}

bool MusicDB::addPanel(int panelId) {
    return writeOne("insert into panels(id) values(?) ",
                    [panelId](Statement& st) { st.bind(1, panelId); });
}

bool MusicDB::getSavedBackgrounds(std::vector<S_BG>& backgrounds) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    Statement st;
    if (!c.open(path_) || !st.prepare(c, "select id, character from backgrounds")) {
        return false;
    }
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        // A character outside 0..8 would index the colour tables.
        const int character = st.integer(1);
        // A row with a character out of range is left out without making the call fail.
        // addBackground applies the same limits before writing.
        if (character >= 0 && character <= CHARACTER_MAX) {
            backgrounds.push_back({st.integer(0), character});
        }
    }
    return rc == SQLITE_DONE;
}

bool MusicDB::addBackground(int backgroundId, int characterId) {
    if (characterId < 0 || characterId > CHARACTER_MAX) {
        return false;
    }
    return writeOne("insert into backgrounds(id,character) values(?,?) ",
                    [&](Statement& st) { st.bind(1, backgroundId).bind(2, characterId); });
}

// Updates the entries already in the map in place and allocates the missing ones, which are left
// to the caller. Entries whose id is not in the table stay as they were.
bool MusicDB::getGenreColor(std::map<int, GenreColorManager::S_GENRE*>& colors) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    Statement st;
    if (!c.open(path_) || !st.prepare(c, "select id,r,g,b from genres_color")) {
        return false;
    }
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        const int id = st.integer(0);
        int channel[3];
        bool inRange = true;
        for (int i = 0; i < 3; ++i) {
            channel[i] = st.integer(1 + i);
            inRange = inRange && channel[i] >= 0 && channel[i] <= 255;
        }
        // The check comes before the narrowing to eight bits, where 300 would turn into 44. It
        // also comes before the map is touched, so a refused row neither creates an entry nor
        // changes an existing one.
        if (!inRange) {
            continue;
        }
        GenreColorManager::S_GENRE*& entry = colors[id];
        if (!entry) {
            entry = new GenreColorManager::S_GENRE();
        }
        entry->id = id;
        entry->r = static_cast<uint8_t>(channel[0]);
        entry->g = static_cast<uint8_t>(channel[1]);
        entry->b = static_cast<uint8_t>(channel[2]);
    }
    return rc == SQLITE_DONE;
}

// Updates known ids and inserts new ones; stored colours that the map does not name stay. The
// map's key is used as the id, not the id inside the colour record, and null records are skipped.
bool MusicDB::saveGenreColor(const std::map<int, GenreColorManager::S_GENRE*>& colors) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    Connection c;
    Statement exists, update, insert;
    if (!c.open(path_) || !exists.prepare(c, "select id from genres_color where id=?") ||
        !update.prepare(c, "update genres_color set r=?,g=?,b=? where id=?") ||
        !insert.prepare(c, "insert into genres_color(id,r,g,b) values(?,?,?,?)")) {
        return false;
    }
    struct Row {
        int id;
        const GenreColorManager::S_GENRE* color;
        bool known;
    };
    // The lookups finish before the transaction begins, so it covers only the writes. The rows
    // borrow the colour pointers from the map, which must stay unchanged until the call returns.
    std::vector<Row> rows;
    for (const auto& [id, color] : colors) {
        if (!color) {
            continue;
        }
        exists.bind(1, id);
        const int rc = exists.step();
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
            return false;
        }
        rows.push_back({id, color, rc == SQLITE_ROW});
        exists.reset();
    }
    if (!c.exec("BEGIN DEFERRED;")) {
        return false;
    }
    for (const auto& [id, color, known] : rows) {
        const bool ok =
            known ? update.bind(1, color->r).bind(2, color->g).bind(3, color->b).bind(4, id).run()
                  : insert.bind(1, id).bind(2, color->r).bind(3, color->g).bind(4, color->b).run();
        if (!ok) {
            c.exec("ROLLBACK;");
            return false;
        }
    }
    if (c.exec("COMMIT;")) {
        return true;
    }
    c.exec("ROLLBACK;");
    return false;
}

}  // namespace music_select
