// The music database through its operations, on a copy of the packaged file.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "tests/music_select/db/db_fixture.h"

namespace {

using db_test::Catalogue;
using music_select::MusicDB;
using music_select::ParseMusicListJson;

// Drives MusicDB by writing through its operations and reading the outcome back, either as records
// loaded into a Catalogue or as raw text from a separate SQLite connection. Songs go in first,
// through a merged song list or addMusic, and results, versions and my-music entries are then
// written against their ids. Raw SQL plants rows and values that the operations themselves would
// refuse or never produce. The file appears when the database is first used, so a test that needs
// it missing must change the package root before touching db(). Calling MusicDB::reset() between
// two uses stands for a restart of the app.
class MusicDBTest : public db_test::DatabaseTest {};

TEST_F(MusicDBTest, FirstStartCopiesThePackagedFileWhole) {
    // Has to precede the first use of db(), because asking for the path is what puts the file in
    // place.
    ASSERT_FALSE(std::filesystem::exists(path()));
    ASSERT_EQ(db()->getPath(), path());
    EXPECT_EQ(query("pragma integrity_check"), "ok");
    // Nothing of the copy's temporary file is left beside it.
    for (const auto& e : std::filesystem::directory_iterator(dir_.path())) {
        EXPECT_EQ(e.path().filename(), "musics.db");
    }
    // A later start keeps the file it finds.
    ASSERT_TRUE(db()->addPanel(7));
    // Drops the live instance, so the next db() call has to open the file again. A fresh copy at
    // that point would lose panel 7.
    MusicDB::reset();
    std::vector<int> panels;
    ASSERT_TRUE(db()->getSavedPanels(panels));
    // Panel 0 was not added here, so it comes from the packaged data; 7 is the one written before
    // the reset.
    EXPECT_EQ(panels, (std::vector<int>{0, 7}));
}

TEST_F(MusicDBTest, WithoutAPackagedFileEveryOperationFails) {
    // Set before the first db() call, so there is no source to copy from. An empty path is how the
    // database reports that it has no file.
    engine::FileUtils::getInstance()->setPackageRoot(dir_.path() + "/nowhere/");
    ASSERT_TRUE(db()->getPath().empty());
    Catalogue c;
    EXPECT_FALSE(c.load(db()));
    EXPECT_FALSE(db()->addMusic(1));
    std::vector<int> panels;
    EXPECT_FALSE(db()->getSavedPanels(panels));
    // The failed operations must not leave an empty database behind, which a later start would
    // find and keep.
    EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(MusicDBTest, MergeKeepsResultsAndInstallStateAndRebuildsTheShelves) {
    {
        // The inner scope frees the first list's records before the second merge, so whatever
        // survives can only have come from the database.
        ParseMusicListJson list(1);
        parse(list, db_test::songList(6, "a"));
        ASSERT_TRUE(db()->margeMusicGenre(list.musics, list.genres));
        ASSERT_TRUE(db()->margeInst(list.instruments));
    }
    // The arguments are song, difficulty, result and score. Difficulty 2 is read back below as
    // index 2 of game_result and hi_score.
    ASSERT_TRUE(db()->updateGameResult(4, 2, 3, 88));
    ASSERT_TRUE(db()->updateTapResult(4, 0, 2));
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_DATA, 4, 1));
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_GENRE_IMAGE, 2, 1));
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_INSTRUMENT, 1, 1));
    ASSERT_TRUE(db()->updatePreinstallState(4, true, false));

    // The next list moves every song to another genre and drops song 6.
    ParseMusicListJson next(1);
    // The offset of 1 shifts the genres: song 4 moves from 1 + 4 % 3 = 2 to 1 + 5 % 3 = 3.
    parse(next, db_test::songList(5, "b", 1));
    ASSERT_TRUE(db()->margeMusicGenre(next.musics, next.genres));
    ASSERT_TRUE(db()->margeInst(next.instruments));
    // The merge hands the device's state back in the records.
    EXPECT_EQ(next.musics[3]->game_result[2], 3);
    // Index 3 is song 4, since the list holds ids 1 to 5 in order.
    EXPECT_EQ(next.musics[3]->hi_score[2], 88);
    EXPECT_EQ(next.musics[3]->data_inner_version, 1);
    EXPECT_TRUE(next.musics[3]->preinstall);
    EXPECT_EQ(next.instruments[0]->inner_version, 1);

    Catalogue c;
    ASSERT_TRUE(c.load(db()));
    const auto* four = c.song(4);
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->name, "song 4 b");
    EXPECT_EQ(four->genre, 1 + (4 + 1) % 3);
    EXPECT_EQ(four->tap_result[0], 2);
    EXPECT_EQ(four->game_result[2], 3);
    EXPECT_EQ(four->hi_score[2], 88);
    // Only difficulty 2 was played, so difficulty 0 still holds -1, the mark for no score.
    EXPECT_EQ(four->hi_score[0], -1);
    EXPECT_EQ(four->data_inner_version, 1);
    EXPECT_TRUE(four->preinstall);
    EXPECT_FALSE(four->is_sample_music);
    // Song 6 keeps its row but sits on no shelf.
    ASSERT_NE(c.song(6), nullptr);
    std::vector<int> shelved;
    for (const auto* g : c.genres) {
        shelved.insert(shelved.end(), g->music_ids.begin(), g->music_ids.end());
    }
    EXPECT_EQ(std::count(shelved.begin(), shelved.end(), 6), 0);
    // Five rows for five songs shows that the shelves were replaced: rows left over from the first
    // list would push the count above 5.
    EXPECT_EQ(shelved.size(), 5u);
    ASSERT_EQ(c.genres.size(), 3u);
    EXPECT_EQ(c.genres[0]->id, 1);
    EXPECT_EQ(c.genre(2)->image_inner_version, 1);
    EXPECT_EQ(c.genre(2)->music_ids, (std::vector<int>{3}));  // 1 + (id + 1) % 3 == 2
    ASSERT_EQ(c.instruments.size(), 1u);
    EXPECT_EQ(c.instruments[0]->inner_version, 1);
}

TEST_F(MusicDBTest, InstalledVersionsListEveryKindAndLeaveOutWhatIsNotInstalled) {
    {
        ParseMusicListJson list(1);
        parse(list, db_test::songList(6, "a"));
        ASSERT_TRUE(db()->margeSongList(list.musics, list.genres, list.instruments));
    }
    // Taken as a baseline, so the comparison below does not depend on what the packaged file
    // already lists as installed.
    std::map<std::string, std::map<int, int>> before;
    ASSERT_TRUE(db()->getInstalledVersions(before));
    EXPECT_EQ(before.size(), 5u);
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_GENRE_IMAGE, 2, 3));
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_IMAGE, 4, 5));
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_SAMPLE, 4, 6));
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_DATA, 5, 7));
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_INSTRUMENT, 1, 8));
    // Uninstalling takes the row out again.
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_DATA, 6, 2));
    // Version -1 means not installed, so song 6 must vanish from the map rather than appear with
    // -1.
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_DATA, 6, -1));

    std::map<std::string, std::map<int, int>> expected = before;
    expected["genre_image"][2] = 3;
    expected["music_image"][4] = 5;
    expected["music_sample"][4] = 6;
    expected["music_data"][5] = 7;
    expected["music_data"].erase(6);
    expected["instrument"][1] = 8;
    // Starts with an unrelated entry to prove that the call replaces the map's contents instead of
    // adding to them.
    std::map<std::string, std::map<int, int>> after = {{"stale", {{1, 1}}}};
    ASSERT_TRUE(db()->getInstalledVersions(after));
    EXPECT_EQ(after, expected);

    engine::FileUtils::getInstance()->setPackageRoot(dir_.path() + "/nowhere/");
    MusicDB::reset();
    // With the file deleted, the instance reset and no packaged source, the next use can neither
    // open the database nor restore it.
    std::filesystem::remove(path());
    EXPECT_FALSE(db()->getInstalledVersions(after));
}

TEST_F(MusicDBTest, AFailingMergeWritesNothing) {
    ParseMusicListJson list(1);
    parse(list, db_test::songList(4, "a"));
    // Two new genres of one id: the second insert breaks the key.
    list.genres[1]->id = list.genres[0]->id;
    EXPECT_FALSE(db()->margeMusicGenre(list.musics, list.genres));
    // The songs themselves were valid, yet none may remain: songs, genres and shelves are written
    // as one unit and undone together.
    EXPECT_EQ(query("select count(*) from musics"), "0");
    EXPECT_EQ(query("select count(*) from genre_music"), "0");
}

TEST_F(MusicDBTest, ALoadReportsWhatDoesNotHoldTogether) {
    const struct {
        const char* fault;
        const char* undo;
    } cases[] = {
        {"insert into genre_sort(id,sort) values(42,0)",  // a genre without its row
         "delete from genre_sort where id=42"},
        {"insert into genre_music(genre,sort,music) values(1,9,777)",  // a shelved song, no row
         "delete from genre_music where music=777"},
        {"insert into my_musics(id,updated) values(778,'2020')",  // my music without its row
         "delete from my_musics where id=778"},
        {"insert into instrument_use(id) values(99)",  // an instrument without its row
         "delete from instrument_use where id=99"},
    };
    ParseMusicListJson list(1);
    parse(list, db_test::songList(3, "a"));
    ASSERT_TRUE(db()->margeMusicGenre(list.musics, list.genres));
    ASSERT_TRUE(db()->margeInst(list.instruments));
    for (const auto& c : cases) {
        // One fault is present at a time and is undone at the end of the round, so a failing load
        // can only be due to this case.
        query(c.fault);
        Catalogue loaded;
        EXPECT_FALSE(loaded.load(db())) << c.fault;
        // Still read as far as it went.
        EXPECT_EQ(loaded.musics.size(), 3u) << c.fault;
        EXPECT_FALSE(loaded.genres.empty()) << c.fault;
        query(c.undo);
    }
    Catalogue clean;
    // Shows that the undo statements worked and that the faults alone made the earlier loads fail.
    EXPECT_TRUE(clean.load(db()));
}

TEST_F(MusicDBTest, StoredValuesOutsideTheirRangeAreRefusedWhereRead) {
    ASSERT_TRUE(db()->addMusic(5));
    ASSERT_TRUE(db()->addMusic(5));  // already there: nothing written
    EXPECT_EQ(query("select count(*) from musics"), "1");
    // Mixes bad and good values in one row: 7 and -1 are out of range and read as 0, while 4 is
    // the highest valid game result and must survive.
    query(
        "update musics set tap_result_1=7, game_result_2=-1, game_result_3=4, is_new=2 "
        "where id=5");
    query("insert into backgrounds(id,character) values(3,9)");
    query("insert into backgrounds(id,character) values(4,8)");
    Catalogue c;
    ASSERT_TRUE(c.load(db()));
    const auto* five = c.song(5);
    ASSERT_NE(five, nullptr);
    EXPECT_EQ(five->tap_result[0], 0);
    EXPECT_EQ(five->game_result[1], 0);
    EXPECT_EQ(five->game_result[2], 4);
    EXPECT_FALSE(five->is_new);  // a flag is set only by exactly 1
    // A row made by id alone reads as never installed and never played.
    EXPECT_EQ(five->data_inner_version, -1);
    EXPECT_EQ(five->hi_score[0], -1);
    EXPECT_TRUE(five->zip_url.empty());

    // The merge also copies stored state into the records it is given, so the same range checks
    // are tested on that second path.
    music_select::ShopMusic::S_MUSIC_DATA record;
    record.id = 5;
    std::vector<music_select::ShopMusic::S_MUSIC_DATA*> musics{&record};
    std::vector<music_select::ShopGenre::S_GENRE_DATA*> genres;
    ASSERT_TRUE(db()->margeMusicGenre(musics, genres));
    EXPECT_EQ(record.tap_result[0], 0);
    EXPECT_EQ(record.game_result[2], 4);

    std::vector<MusicDB::S_BG> backgrounds;
    ASSERT_TRUE(db()->getSavedBackgrounds(backgrounds));
    // Character 9 is left out and 8 is kept, which puts the upper limit at 8. addBackground
    // refuses 9 and -1 in the same way.
    ASSERT_EQ(backgrounds.size(), 2u);  // the packaged one and 4
    EXPECT_EQ(backgrounds[1].id, 4);
    EXPECT_EQ(backgrounds[1].character, 8);
    EXPECT_FALSE(db()->addBackground(6, 9));
    EXPECT_FALSE(db()->addBackground(6, -1));
}

TEST_F(MusicDBTest, ResultWritesCheckDifficultyAndRange) {
    ASSERT_TRUE(db()->addMusic(9));
    // Valid difficulties are 0 to 2 and valid game results 0 to 4. The calls up to the query each
    // break one limit, and the row must keep its initial values.
    EXPECT_FALSE(db()->updateGameResult(9, 3, 2, 50));
    EXPECT_FALSE(db()->updateGameResult(9, -1, 2, 50));
    EXPECT_FALSE(db()->updateTapResult(9, 3, 1));
    EXPECT_FALSE(db()->updateGameResult(9, 0, 5, 50));
    EXPECT_FALSE(db()->updateTapResult(9, 0, -1));
    EXPECT_EQ(query("select game_result_1||','||hi_score_1||','||tap_result_1 from musics"),
              "0,-1,0");
    // Difficulties count from 0 but the columns from 1, so difficulty 2 lands in game_result_3 and
    // hi_score_3.
    ASSERT_TRUE(db()->updateGameResult(9, 2, 4, 100));
    ASSERT_TRUE(db()->updateTapResult(9, 1, 3));
    EXPECT_EQ(query("select game_result_3||','||hi_score_3||','||tap_result_2 from musics"),
              "4,100,3");

    // The synchronisation writes all nine fields of each song at once.
    music_select::ShopMusic::S_MUSIC_DATA r;
    r.id = 9;
    r.tap_result[2] = 1;
    r.game_result[0] = 2;
    r.hi_score[0] = 60;
    engine::RefPtr<music_select::ShopMusic> song(music_select::ShopMusic::create(r));
    // The record overwrites without comparing: the 4 and 100 stored above for difficulty 2 give
    // way to the record's own 0 and -1.
    ASSERT_TRUE(db()->updateGameStateList({song.get()}));
    EXPECT_EQ(query("select tap_result_1||tap_result_2||tap_result_3||','||game_result_1||"
                    "game_result_2||game_result_3||','||hi_score_1||hi_score_2||hi_score_3 "
                    "from musics"),
              "001,200,60-1-1");
    song->data.tap_result[0] = 6;
    EXPECT_FALSE(db()->updateGameStateList({song.get()}));
}

TEST_F(MusicDBTest, MyMusicComesMostRecentlyUsedFirst) {
    ASSERT_TRUE(db()->addMusic(1));
    ASSERT_TRUE(db()->addMusic(2));
    ASSERT_TRUE(db()->addMyMusic(1));
    ASSERT_TRUE(db()->addMyMusic(2));
    EXPECT_FALSE(db()->addMyMusic(2));  // the packaged key refuses a second row
    // Gives both rows the same old time, so the order below depends only on the update of song 1
    // and not on how quickly the two adds ran.
    query("update my_musics set updated='2001-01-01 00:00:00.000'");
    ASSERT_TRUE(db()->updateMyMusic(1));
    Catalogue c;
    ASSERT_TRUE(c.load(db()));
    EXPECT_EQ(c.myMusics, (std::vector<int>{1, 2}));
    // Written by SQLite in UTC with milliseconds.
    EXPECT_EQ(query("select length(updated) from my_musics where id=1"), "23");
    ASSERT_TRUE(db()->deleteMyMusic(1));
    Catalogue after;
    ASSERT_TRUE(after.load(db()));
    EXPECT_EQ(after.myMusics, (std::vector<int>{2}));
}

TEST_F(MusicDBTest, ArchiveFilesAreRecordedPerTypeIdAndVersion) {
    // The entry already in the vector shows that getZipfiles appends and leaves clearing to the
    // caller.
    std::vector<std::string> files{"kept"};
    ASSERT_TRUE(db()->getZipfiles(MusicDB::ZIP_MUSIC_DATA, 3, 1, files));
    EXPECT_EQ(files, std::vector<std::string>{"kept"});  // never recorded: nothing added
    // An empty file list counts as success and records nothing.
    ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_MUSIC_DATA, 3, 1, {}));
    ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_MUSIC_DATA, 3, 1, {"3.mp3", "3T.mp3"}));
    ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_MUSIC_IMAGE, 3, 1, {"M3.plist"}));
    // A row without a file name must add no entry to the list read next.
    query("insert into zips(type,id,version,file) values(0,3,1,NULL)");
    ASSERT_TRUE(db()->getZipfiles(MusicDB::ZIP_MUSIC_DATA, 3, 1, files));
    EXPECT_EQ(files, (std::vector<std::string>{"kept", "3.mp3", "3T.mp3"}));
    ASSERT_TRUE(db()->deleteZipfiles(MusicDB::ZIP_MUSIC_DATA, 3, 1));
    std::vector<std::string> left;
    ASSERT_TRUE(db()->getZipfiles(MusicDB::ZIP_MUSIC_DATA, 3, 1, left));
    EXPECT_TRUE(left.empty());
    // The image archive shares id 3 and version 1 with the deleted data archive, so only the type
    // keeps the two apart.
    ASSERT_TRUE(db()->getZipfiles(MusicDB::ZIP_MUSIC_IMAGE, 3, 1, left));
    EXPECT_EQ(left, std::vector<std::string>{"M3.plist"});
}

TEST_F(MusicDBTest, GenreColoursUpdateOrAddAndRefuseBadChannels) {
    std::map<int, music_select::GenreColorManager::S_GENRE*> colors;
    ASSERT_TRUE(db()->getGenreColor(colors));
    ASSERT_FALSE(colors.empty());  // packaged colours
    const size_t packaged = colors.size();
    music_select::GenreColorManager::S_GENRE added{500, 1, 2, 3};
    std::map<int, music_select::GenreColorManager::S_GENRE*> save{{500, &added}};
    // Puts a colour that already exists beside the new id 500, so one save has to both update and
    // insert. The map shares the pointer, so the change to r on the next line is saved too.
    save[colors.begin()->first] = colors.begin()->second;
    colors.begin()->second->r = 9;
    ASSERT_TRUE(db()->saveGenreColor(save));
    query("insert into genres_color(id,r,g,b) values(501,256,0,0)");
    std::map<int, music_select::GenreColorManager::S_GENRE*> read;
    ASSERT_TRUE(db()->getGenreColor(read));
    // One more than packaged, not two: 500 was added, while 501 is skipped because 256 does not
    // fit a channel of 0 to 255.
    EXPECT_EQ(read.size(), packaged + 1);
    EXPECT_EQ(read[500]->b, 3);
    EXPECT_EQ(read[colors.begin()->first]->r, 9);
    // Uses count because indexing with a missing key would insert it.
    EXPECT_EQ(read.count(501), 0u);
    // getGenreColor hands over allocated records that the caller must delete. The entry for 500 in
    // the save map is a local object and is not freed.
    for (auto& [id, c] : colors) {
        delete c;
    }
    for (auto& [id, c] : read) {
        delete c;
    }
}

// Worker threads merging and the main thread writing results at once: one
// lock per operation keeps every operation whole.
TEST_F(MusicDBTest, OperationsFromSeveralThreadsNeverOverlap) {
    MusicDB* database = db();
    const std::string list = db_test::songList(200, "t");
    std::vector<std::thread> workers;
    // One slot per worker, so the counters need no lock; they are read only after the joins.
    std::vector<int> merged(3, 0);
    for (int w = 0; w < 3; ++w) {
        // The worker number is captured by value because the loop variable changes while the
        // threads run.
        workers.emplace_back([&, w] {
            for (int round = 0; round < 3; ++round) {
                // Each round parses its own records, since a merge writes stored state back into
                // them and sharing them would be a race in the test itself.
                ParseMusicListJson p(1);
                if (p.parseText(list) && database->margeMusicGenre(p.musics, p.genres) &&
                    database->margeInst(p.instruments)) {
                    ++merged[w];
                }
            }
        });
    }
    int written = 0;
    for (int i = 0; i < 30; ++i) {
        // Adds 1 only when both writes succeed. Ids from 1000 up stay clear of the merged songs 1
        // to 200.
        written += database->addMusic(1000 + i) && database->updateTapResult(1000 + i, 0, 1);
    }
    for (auto& t : workers) {
        t.join();
    }
    EXPECT_EQ(merged, (std::vector<int>{3, 3, 3}));
    EXPECT_EQ(written, 30);
    // 200 merged songs plus the 30 added here.
    EXPECT_EQ(query("select count(*) from musics"), "230");
    // Nine merges each rebuilt the shelves, yet every song is shelved once; the 30 added songs
    // belong to no genre.
    EXPECT_EQ(query("select count(*) from genre_music"), "200");
}

}  // namespace
