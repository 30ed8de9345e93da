#pragma once
// The local database "musics.db": the catalogue as last merged from the song
// list, what is installed, the files of each installed archive, the child's
// best results, the my-music list, genre colours, unlocked pads and
// backgrounds. Every operation takes one recursive lock for its whole run
// and opens and closes its own connection, so worker threads and the main
// thread never share a connection or interleave their writes. Every
// operation returns false on failure and writes nothing then; none throws.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/catalogue/InstrumentModel.h"
#include "music_select/catalogue/ShopGenre.h"
#include "music_select/catalogue/ShopMusic.h"

namespace music_select {

class MusicDB {
public:
    enum VERSION_TYPE {
        VERSION_GENRE_IMAGE = 0,
        VERSION_MUSIC_IMAGE = 1,
        VERSION_MUSIC_SAMPLE = 2,
        VERSION_MUSIC_DATA = 3,
        VERSION_INSTRUMENT = 4,
    };
    enum ZIP_TYPE {
        ZIP_MUSIC_DATA = 0,
        ZIP_MUSIC_IMAGE = 1,
        ZIP_GENRE_IMAGE = 2,
        ZIP_INSTRUMENT = 3,
    };
    struct S_BG {
        int id = 0;
        int character = 0;
    };

    // Stored values that can be used as indexes: results are
    // GAME_RESULT_TYPE 0..4, characters 0..8.
    static constexpr int RESULT_MAX = 4;
    static constexpr int CHARACTER_MAX = 8;
    static constexpr const char* DATABASE_NAME = "musics.db";
    // The packaged initial database, relative to the package.
    static constexpr const char* PACKAGED_DATABASE = "musics/musics.db";

    // The process-wide database in the writable directory. The first call
    // provides the file: when none is there yet, the packaged one is copied
    // to a temporary file, synced and renamed into place, so a crash during
    // the copy never leaves half a database in use. When the copy fails
    // every operation fails.
    static MusicDB* getInstance();
    // Forgets the process-wide database (tests call this between cases).
    static void reset();

    // A database at a given path that already exists (nothing is copied);
    // for tools, benchmarks and tests.
    explicit MusicDB(std::string databasePath);
    virtual ~MusicDB();
    MusicDB(const MusicDB&) = delete;
    MusicDB& operator=(const MusicDB&) = delete;

    // Empty when providing the file failed.
    const std::string& getPath() const { return path_; }

    // The whole catalogue: genres in ascending sort order with their
    // shelves, the my-music ids (most recently used first), every song row
    // (overwriting the caller's record of the same id or appending a new
    // one) and the instruments in use that the list does not hold yet. The
    // lists are filled as far as the reads went even when the result is
    // false (a listed genre, a referenced song or a used instrument without
    // its row).
    bool loadMusicList(std::vector<ShopMusic::S_MUSIC_DATA*>& musics,
                       std::vector<ShopGenre::S_GENRE_DATA*>& genres, std::vector<int>& myMusics,
                       std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments);
    // A freshly parsed song list: known songs and genres take the device's
    // install state and results into their records and have their listed
    // columns updated, new ones are inserted; the genre order and the shelves
    // become exactly the list's. One transaction.
    bool margeMusicGenre(std::vector<ShopMusic::S_MUSIC_DATA*>& musics,
                         std::vector<ShopGenre::S_GENRE_DATA*>& genres);
    // The parsed instruments, the same way; the instruments in use become
    // exactly the list's.
    bool margeInst(std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments);
    // Both merges in one transaction: a whole song list is stored, or
    // nothing of it is.
    bool margeSongList(std::vector<ShopMusic::S_MUSIC_DATA*>& musics,
                       std::vector<ShopGenre::S_GENRE_DATA*>& genres,
                       std::vector<InstrumentModel::S_INSTRUMENT_DATA*>& instruments);

    bool addMusic(int musicId);
    bool updatePreinstallState(int musicId, bool preinstall, bool sampleMusic);
    bool addMyMusic(int musicId);
    bool updateMyMusic(int musicId);
    bool deleteMyMusic(int musicId);
    bool updateVersion(VERSION_TYPE type, int id, int version);
    // Difficulty 0..2 and a result 0..4, else false without opening the file.
    bool updateGameResult(int musicId, int difficulty, int result, int score);
    bool updateTapResult(int musicId, int difficulty, int result);
    // The nine result fields of every song, in one transaction.
    bool updateGameStateList(const std::vector<ShopMusic*>& musics);

    // Every installed version (rows at -1 or NULL are left out), by kind:
    // "genre_image", "music_image", "music_sample", "music_data" and
    // "instrument", each a map of id to version. Replaces out's contents.
    bool getInstalledVersions(std::map<std::string, std::map<int, int>>& out);

    // Appends (the list is not cleared); true with no rows too.
    bool getZipfiles(ZIP_TYPE type, int id, int version, std::vector<std::string>& files);
    bool deleteZipfiles(ZIP_TYPE type, int id, int version);
    bool addZipFiles(ZIP_TYPE type, int id, int version, const std::vector<std::string>& files);

    bool getSavedPanels(std::vector<int>& panels);
    bool addPanel(int panelId);
    // Rows whose character is outside 0..8 are left out.
    bool getSavedBackgrounds(std::vector<S_BG>& backgrounds);
    bool addBackground(int backgroundId, int characterId);

    // Updates the map's entry of every stored genre, or adds one (owned by
    // the map's owner); rows with a channel outside 0..255 are left out.
    bool getGenreColor(std::map<int, GenreColorManager::S_GENRE*>& colors);
    bool saveGenreColor(const std::map<int, GenreColorManager::S_GENRE*>& colors);

private:
    MusicDB();
    // Single-row writes: BEGIN, one step, COMMIT when it finished.
    template <typename Bind>
    bool writeOne(const char* sql, Bind bind);

    std::string path_;
    std::recursive_mutex mutex_;
};

}  // namespace music_select
