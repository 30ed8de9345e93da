// The catalogue manager: the first start from the packaged list, a later
// start from the database, my music, the medal tallies, applying a
// game-status reply and the icon refresh.

#include "music_select/catalogue/ShopMusicsManager.h"

#include <picojson.h>

#include "music_select/db/MusicDB.h"
#include "tests/music_select/catalogue/catalogue_fixture.h"

namespace {

using catalogue_test::CatalogueTest;
using catalogue_test::listJson;
using catalogue_test::S_GENRE;
using catalogue_test::S_SONG;
using music_select::ShopGenre;
using music_select::ShopMusic;
using music_select::ShopMusicsManager;
using N = ShopMusicsManager;

// Three shelves plus the new-songs (801) and recommended (100) genres.
std::string packagedList(const std::string& tag = "") {
    // The genres are given out of order on purpose: genre 2 with sort key 20 stands before genre 1
    // with key 10, so an order of {1, 2} can only come from sorting.
    return listJson({{1, 1}, {2, 1}, {3, 2}, {16, 2}, {52, 1}},
                    {{801, 0, {3}}, {2, 20, {3, 16}}, {1, 10, {1, 2, 52}}, {100, 5, {1}}}, tag);
}

TEST_F(CatalogueTest, FirstStartMergesThePackagedListAndWaitsForEveryCopy) {
    install_test::writeFile(pkg_ / "musics.json", packagedList());
    manager()->loadMusicListFromAsset();
    drain();

    EXPECT_EQ(manager()->getMusicMap().size(), 5u);
    // Ascending sort key; 801 and 100 are kept but are no shelves of their own.
    EXPECT_EQ(order(), (std::vector<int>{1, 2}));
    for (int genre : {801, 100, 1, 2}) {
        EXPECT_NE(manager()->getGenre(genre), nullptr) << genre;
    }
    // The packaged list has no entry for this genre, so the manager must add it itself. Its two
    // image versions are equal, which leaves its picture nothing to refresh.
    const ShopGenre* my = manager()->getGenre(music_select::GENRE_ID_MY_MUSIC);
    ASSERT_NE(my, nullptr);
    EXPECT_EQ(my->data.name, "my Musics");
    EXPECT_EQ(my->data.image_version, 1);
    EXPECT_EQ(my->data.image_inner_version, 1);
    EXPECT_EQ(manager()->getGenre(1)->data.music_ids, (std::vector<int>{1, 2, 52}));
    EXPECT_EQ(query("select count(*) from musics"), "5");
    EXPECT_EQ(installs_->instruments, std::vector<int>{7});
    // Every item is observed and copies its packaged images.
    EXPECT_EQ(installs_->observed.size(), 5u + 5u);
    EXPECT_EQ(installs_->musicCopies.size(), 5u);
    // Four genres come from the list and the fifth is the my-music genre.
    EXPECT_EQ(installs_->genreCopies.size(), 5u);

    // The genres end first: the last song copy decides.
    for (int genre : installs_->genreCopies) {
        installs_->endGenreCopy(genre);
    }
    // Together with the five genre copies, nine of the ten copies have ended after this loop, and
    // the end must not have been announced yet.
    for (int i = 0; i < 4; ++i) {
        installs_->endMusicCopy(installs_->musicCopies[i]);
    }
    EXPECT_EQ(notes_->count(N::NOTIFY_ASSET_COPY_ENDED), 0);
    installs_->endMusicCopy(installs_->musicCopies[4]);
    EXPECT_EQ(notes_->count(N::NOTIFY_ASSET_COPY_ENDED), 1);
    // A late copy end sends nothing more.
    installs_->endMusicCopy(1);
    EXPECT_EQ(notes_->count(N::NOTIFY_ASSET_COPY_ENDED), 1);
    EXPECT_EQ(notes_->count(N::NOTIFY_ASSET_LIST_FAILED), 0);
}

TEST_F(CatalogueTest, APackagedListThatCannotBeReadOrMergedFailsWithNothingLoaded) {
    // In turn: no file, a document that is no song list, a merge the
    // database refuses.
    const std::vector<std::string> steps = {"no file", "not a list", "the merge refused"};
    // One manager and one database go through the three steps, so a failed start must leave the
    // manager able to try again. The refused merge comes last because its trigger stays in the
    // database.
    for (const std::string& step : steps) {
        SCOPED_TRACE(step);
        notes_->seen.clear();
        if (step == "not a list") {
            // The closing brace is missing, so this is cut JSON and not a valid list that happens
            // to be empty.
            install_test::writeFile(pkg_ / "musics.json", "{\"musics\":[]");
        } else if (step == "the merge refused") {
            // The list is good this time, so the failure can only come from the database.
            install_test::writeFile(pkg_ / "musics.json", packagedList());
            query(
                "create trigger no_songs before insert on musics "
                "begin select raise(abort,'refused'); end");
        }
        manager()->loadMusicListFromAsset();
        drain();
        // The whole list of notifications is compared, so a copy end sent next to the failure
        // would show up too.
        EXPECT_EQ(notes_->seen, std::vector<int>{N::NOTIFY_ASSET_LIST_FAILED});
        EXPECT_TRUE(manager()->getMusicMap().empty());
        EXPECT_TRUE(installs_->musicCopies.empty());
    }
}

TEST_F(CatalogueTest, LaterStartLoadsTheStoredCatalogueAndMyMusic) {
    // The tag ends up in the song names, so the name checked below proves that the data came from
    // the stored list.
    storeList(packagedList(" stored"));
    query("update musics set tap_result_1=1, game_result_2=3 where id=2");
    ASSERT_TRUE(db()->addMyMusic(3));
    ASSERT_TRUE(db()->addMyMusic(1));
    // Song 3 is dated back because two rows added in quick succession may carry the same time.
    // With distinct times, newest first gives {1, 3}.
    query("update my_musics set updated='2000-01-01' where id=3");
    manager()->loadMusicListFromDB();
    drain();

    EXPECT_EQ(notes_->count(N::NOTIFY_DB_LOAD_ENDED), 1);
    EXPECT_EQ(notes_->count(N::NOTIFY_MY_MUSIC_UPDATED), 1);
    ASSERT_NE(manager()->getMusic(2), nullptr);
    EXPECT_EQ(manager()->getMusic(2)->data.name, "song 2 stored");
    EXPECT_EQ(order(), (std::vector<int>{1, 2}));
    EXPECT_EQ(manager()->getMyMusic(), (std::vector<int>{1, 3}));
    EXPECT_EQ(manager()->getMyMusicShown(), (std::vector<int>{1, 3}));
    EXPECT_EQ(manager()->getMedalNum(N::MEDAL_RAINBOW), 1);
    EXPECT_EQ(manager()->getMedalNum(N::MEDAL_SILVER), 1);
    // A start from the database hands over the same instrument as a start from the packaged list.
    EXPECT_EQ(installs_->instruments, std::vector<int>{7});

    // Release songs the child removed come back in front, marked preinstalled.
    manager()->chekAddPreinstallNeedDownloadMusic();
    // The added songs stand before the ones already there, with 52 ahead of 16, and songs 1 and 3
    // keep their places.
    EXPECT_EQ(manager()->getMyMusic(), (std::vector<int>{52, 16, 1, 3}));
    EXPECT_EQ(query("select group_concat(id) from (select id from my_musics order by id)"),
              "1,3,16,52");
    // The two flags are joined as text: preinstalled 1 and sample 0 read as 10.
    EXPECT_EQ(query("select preinstall||is_sample_music from musics where id=52"), "10");
    EXPECT_TRUE(manager()->getMusic(16)->data.preinstall);
    // 53 and 297 are not in this catalogue: nothing to add for them.
    EXPECT_FALSE(manager()->isMyMusic(53));
}

TEST_F(CatalogueTest, ADatabaseThatDoesNotHoldTogetherStillEndsTheLoad) {
    storeList(packagedList());
    // The row puts song 999 on genre 1, but musics has no such song.
    query("insert into genre_music(genre,sort,music) values(1,9,999)");
    manager()->loadMusicListFromDB();
    drain();
    // The end is still announced, so a caller waiting for it is not left hanging. The five sound
    // songs are dropped along with the bad row; the load is all or nothing.
    EXPECT_EQ(notes_->seen, std::vector<int>{N::NOTIFY_DB_LOAD_ENDED});
    EXPECT_TRUE(manager()->getMusicMap().empty());
}

TEST_F(CatalogueTest, MyMusicKeepsItsOrderAndItsRows) {
    storeList(packagedList());
    manager()->loadMusicListFromDB();
    drain();
    // Song 999 is not in the catalogue. A list handed over whole keeps such an id, while
    // pushFrontMyMusic below refuses an unknown one.
    manager()->updateMyMusicList(std::vector<int>{2, 999});

    EXPECT_TRUE(manager()->pushFrontMyMusic(1));
    EXPECT_EQ(manager()->getMyMusic(), (std::vector<int>{1, 2, 999}));
    // Already there: not moved; an unknown song: refused.
    EXPECT_FALSE(manager()->pushFrontMyMusic(2));
    EXPECT_FALSE(manager()->pushFrontMyMusic(12345));
    EXPECT_EQ(manager()->getMyMusic(), (std::vector<int>{1, 2, 999}));

    for (int id : {1, 2, 999}) {
        ASSERT_TRUE(db()->addMyMusic(id));
    }
    // With the rows all set to one old date, the row that updateMyMusic touches is the one that
    // sorts first in the query below.
    query("update my_musics set updated='2000-01-01'");
    EXPECT_TRUE(manager()->updateMyMusic(2));
    EXPECT_EQ(manager()->getMyMusic(), (std::vector<int>{2, 1, 999}));
    EXPECT_EQ(query("select id from my_musics order by updated desc limit 1"), "2");
    const int rebuilt = notes_->count(N::NOTIFY_MY_MUSIC_UPDATED);
    // Song 3 is in the catalogue but not in my music, so the call returns false. The update
    // notification goes out even so, which is why the count is compared with the one taken just
    // before.
    EXPECT_FALSE(manager()->updateMyMusic(3));
    EXPECT_EQ(notes_->count(N::NOTIFY_MY_MUSIC_UPDATED), rebuilt + 1);

    // Song 1 has no data installed; its row goes all the same, and so does
    // the row of a song the catalogue does not know.
    EXPECT_TRUE(manager()->deleteMyMusic(1));
    EXPECT_EQ(installs_->deleted, std::vector<int>{1});
    EXPECT_TRUE(manager()->deleteMyMusic(999));
    // The catalogue has no item for 999 that could delete its data, so the record of deletions
    // stays as it was while the row still goes.
    EXPECT_EQ(installs_->deleted, std::vector<int>{1});
    EXPECT_FALSE(manager()->deleteMyMusic(1));
    EXPECT_EQ(manager()->getMyMusic(), std::vector<int>{2});
    EXPECT_EQ(query("select group_concat(id) from my_musics"), "2");
}

TEST_F(CatalogueTest, PreinstalledSongsAreMarkedCopiedAndPutInMyMusic) {
    storeList(packagedList());
    manager()->loadMusicListFromDB();
    drain();
    EXPECT_TRUE(manager()->addPreinstallMusic(16));
    EXPECT_TRUE(manager()->addPreinstallSampleMusic(52));
    // The false result speaks of my music alone. The song's data copy is started again, which is
    // why 52 appears twice in the copies below.
    EXPECT_FALSE(manager()->addPreinstallMusic(52));  // already in my music
    // The tutorial song is marked and copied like the others but does not enter my music, so the
    // row count below stays at 2.
    manager()->addTutorialMusic(3);
    // These are the copies asked for, in call order, including the repeated one for 52.
    EXPECT_EQ(installs_->dataCopies, (std::vector<int>{16, 52, 52, 3}));
    EXPECT_EQ(manager()->getMyMusic(), (std::vector<int>{52, 16}));
    EXPECT_EQ(query("select group_concat(s) from (select id||':'||preinstall||is_sample_music "
                    "as s from musics where id in (16,52,3) order by id)"),
              "3:11,16:10,52:10");
    EXPECT_EQ(query("select count(*) from my_musics"), "2");

    // An id the catalogue does not know gets both an item in memory and a row in the database.
    manager()->addDefaultMusic(4242);
    ASSERT_NE(manager()->getMusic(4242), nullptr);
    EXPECT_EQ(query("select count(*) from musics where id=4242"), "1");
}

TEST_F(CatalogueTest, MedalsCountEveryDifficultyAndSkipStoredNonsense) {
    ShopMusic::S_MUSIC_DATA a;
    a.id = 1;
    a.tap_result[0] = 1;
    a.game_result[0] = 2;
    a.game_result[1] = 4;
    ShopMusic::S_MUSIC_DATA b;
    b.id = 2;
    b.tap_result[2] = 3;
    b.game_result[2] = 3;
    // Both values lie outside the valid results, one above and one below. They must neither be
    // counted nor used as an index.
    ShopMusic::S_MUSIC_DATA bad;
    bad.id = 3;
    bad.tap_result[0] = 7;
    bad.game_result[1] = -2;
    manager()->updateMusicAndGenreData({&a, &b, &bad}, {});
    // Traced through the data: the valid tap results 1 and 3 give the first count of 2. The play
    // results 2, 4 and 3 give the rest as running totals: three reach 2, two reach 3 and one
    // reaches 4.
    const int medals[4] = {2, 3, 2, 1};
    for (int m = 0; m < 4; ++m) {
        EXPECT_EQ(manager()->getMedalNum(m), medals[m]) << "medal " << m;
    }
    // An index past the four medals yields 0 and no read beyond the tally.
    EXPECT_EQ(manager()->getMedalNum(4), 0);
    // Three songs with three difficulties make nine places. Four hold a play result other than 0,
    // one of them the invalid -2, which is skipped and does not fall back to 0.
    EXPECT_EQ(manager()->getGameResult(0), 9 - 4);
    EXPECT_EQ(manager()->getTapResult(1), 1);
    // Two valid tap results and the invalid 7 are taken off the nine places, leaving 6.
    EXPECT_EQ(manager()->getTapResult(0), 9 - 2 - 1);
}

// picojson::parse returns its error text, so an empty string means the document was read.
picojson::value json(const std::string& text) {
    picojson::value v;
    EXPECT_TRUE(picojson::parse(v, text).empty()) << text;
    return v;
}

// The statuses are passed as raw JSON text so that a case can also send fractions, exponents and
// negative numbers.
std::string entry(int id, const std::string& easy, const std::string& normal,
                  const std::string& hard) {
    return "{\"music_id\":" + std::to_string(id) + ",\"easy_status\":" + easy +
           ",\"normal_status\":" + normal + ",\"hard_status\":" + hard + "}";
}

// Starts from a loaded catalogue with known results and logs which songs are written. The results
// in the database and in memory are rendered in the same text form, so one expected string checks
// both.
class GameStatusTest : public CatalogueTest {
protected:
    void SetUp() override {
        CatalogueTest::SetUp();
        storeList(packagedList());
        // Song 1: tap (1, 0, 0), play (2, 0, 0); song 2: play 4 on hard.
        query("update musics set tap_result_1=1, game_result_1=2 where id=1");
        // The high score stands next to the play result to show that applying a status leaves it
        // alone.
        query("update musics set game_result_3=4, hi_score_3=90 where id=2");
        manager()->loadMusicListFromDB();
        drain();
        // The log and its trigger are made after the catalogue is stored and loaded, so that work
        // is not counted.
        query("create table writes(id integer)");
        // SQLite fires this trigger when an update names tap_result_1, even if the value stays the
        // same. A raise on another difficulty is therefore logged too, as long as the song's
        // results are written together, and a second write would log the id twice.
        query(
            "create trigger counted after update of tap_result_1 on musics "
            "begin insert into writes(id) values(new.id); end");
    }
    // Gives the stored results as tap digits, play digits and the hard high score. Song 1 starts
    // as 100/200/-1: tap 1 and play 2 on easy, no high score on hard.
    std::string results(int id) {
        return query(
            "select tap_result_1||tap_result_2||tap_result_3||'/'||"
            "game_result_1||game_result_2||game_result_3||'/'||hi_score_3 from musics "
            "where id=" +
            std::to_string(id));
    }
    // Builds the same text as results() from the item in memory, so a difference between the two
    // sides is caught.
    std::string memory(int id) {
        const ShopMusic::S_MUSIC_DATA& d = manager()->getMusic(id)->data;
        std::string s;
        for (int v : d.tap_result) {
            s += std::to_string(v);
        }
        s += "/";
        for (int v : d.game_result) {
            s += std::to_string(v);
        }
        return s + "/" + std::to_string(d.hi_score[2]);
    }
    std::string reply(const std::string& entries, const char* status = "true") {
        return std::string("{\"status\":") + status + ",\"update\":[" + entries + "]}";
    }
};

TEST_F(GameStatusTest, ARepliedStatusOnlyEverRaisesValidResults) {
    struct S_CASE {
        std::string reply;
        std::string song1;
        std::string song2;
        const char* writes;
        const char* label;
    };
    // A status is ten times the tap result plus the play result. 12 raises normal to tap 1 and
    // play 2, giving 110/220. 17 is within 0 to 44 but its play part 7 is over 4, so it is
    // ignored. 44 has a tap part of 4, which is stored as 1, with play 4. The tap and play parts
    // are raised separately, so an easy status of 3 lifts song 1 to play 3 and keeps its tap 1.
    const std::vector<S_CASE> cases = {
        {reply(entry(1, "0", "0", "0") + "," + entry(2, "2", "1", "0")), "100/200/-1", "000/214/90",
         "2", "lower values keep the stored ones; raised ones are written"},
        {reply(entry(1, "1", "12", "0")), "110/220/-1", "000/004/90", "1",
         "a raise of one difficulty writes the song once"},
        {reply(entry(1, "45", "-1", "17") + "," + entry(2, "1.5", "1e9", "99")), "100/200/-1",
         "000/004/90", "", "values outside 0..44, fractions and play results over 4 are ignored"},
        {reply(entry(1, "44", "99", "0")), "100/400/-1", "000/004/90", "1",
         "tap results over 1 from the server count as played"},
        {reply(entry(777, "44", "44", "44") + "," + entry(1, "3", "0", "0")), "100/300/-1",
         "000/004/90", "1", "an unknown song is skipped"},
        {reply(entry(1, "3", "0", "0") + ",{\"music_id\":2,\"easy_status\":4}," +
               entry(2, "4", "4", "4")),
         "100/300/-1", "000/004/90", "1",
         "a broken element ends the walk; what came before is kept"},
        {reply(entry(1, "3", "0", "0") + ",[]," + entry(2, "4", "4", "4")), "100/300/-1",
         "000/004/90", "1", "so does one that is not an object"},
        {reply(entry(1, "44", "44", "44"), "false"), "100/200/-1", "000/004/90", "",
         "a refused reply changes nothing"},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        // Results only rise, so without this reset a raise from one case would hide what the next
        // one does. Database and memory are both put back, because applyGameStatus changes both.
        query(
            "update musics set tap_result_1=1, tap_result_2=0, tap_result_3=0, "
            "game_result_1=2, game_result_2=0, game_result_3=0 where id=1");
        query(
            "update musics set tap_result_1=0, tap_result_2=0, tap_result_3=0, "
            "game_result_1=0, game_result_2=0, game_result_3=4 where id=2");
        // The two resets above fire the trigger themselves, so the log is emptied after them and
        // before the call under test.
        query("delete from writes");
        manager()->getMusic(1)->data.tap_result[0] = 1;
        manager()->getMusic(1)->data.tap_result[1] = 0;
        manager()->getMusic(1)->data.tap_result[2] = 0;
        manager()->getMusic(1)->data.game_result[0] = 2;
        manager()->getMusic(1)->data.game_result[1] = 0;
        manager()->getMusic(1)->data.game_result[2] = 0;
        for (int d = 0; d < 3; ++d) {
            manager()->getMusic(2)->data.tap_result[d] = 0;
            // Song 2 starts with play 4 on hard, the highest valid result, so no reply can raise
            // it there.
            manager()->getMusic(2)->data.game_result[d] = d == 2 ? 4 : 0;
        }
        manager()->applyGameStatus(json(c.reply));
        EXPECT_EQ(results(1), c.song1);
        EXPECT_EQ(results(2), c.song2);
        EXPECT_EQ(memory(1), c.song1);
        EXPECT_EQ(memory(2), c.song2);
        // The ids are joined in the order written. A case that writes nothing expects empty text.
        EXPECT_EQ(query("select group_concat(id) from writes"), c.writes);
    }
}

TEST_F(GameStatusTest, AStatusThatCannotBeStoredIsNotBelieved) {
    query(
        "create trigger no_results before update of tap_result_1 on musics "
        "begin select raise(abort,'refused'); end");
    // Taken before the call, because three statuses of 44 would add gold medals if the tally were
    // updated in spite of the refusal.
    const int medals = manager()->getMedalNum(N::MEDAL_GOLD);
    EXPECT_FALSE(manager()->applyGameStatus(json(reply(entry(1, "44", "44", "44")))));
    // Memory must agree with the database after the refusal; otherwise the child would see results
    // that are gone at the next start.
    EXPECT_EQ(memory(1), "100/200/-1");
    EXPECT_EQ(results(1), "100/200/-1");
    EXPECT_EQ(manager()->getMedalNum(N::MEDAL_GOLD), medals);
}

TEST_F(CatalogueTest, IconRefreshDownloadsWhatIsOutdatedWithProgress) {
    storeList(listJson({{1, 1, 2}, {2, 1, 2}, {3, 1, 2}}, {{1, 10, {1, 2, 3}, 3}}));
    manager()->loadMusicListFromDB();
    drain();
    // Song 3's images are current; genre 888 never downloads.
    manager()->getMusic(3)->data.image_inner_version = 2;
    // Song 2 is outdated as well, but its item declines to start, so the refresh must not wait for
    // it.
    installs_->refuse.insert(2);  // already running elsewhere: not started here
    notes_->seen.clear();

    manager()->donwloadIcons();
    EXPECT_EQ(installs_->musicImages, (std::set<int>{1}));
    EXPECT_EQ(installs_->genreImages, (std::set<int>{1}));
    // Two downloads were started, song 1 and genre 1, and neither has ended: 0 of 2.
    EXPECT_FLOAT_EQ(manager()->getDownloadIconProgress(), 0.f);
    EXPECT_EQ(notes_->count(N::NOTIFY_ICON_ENDED), 0);

    installs_->endGenreImage(1);
    EXPECT_FLOAT_EQ(manager()->getDownloadIconProgress(), 0.5f);
    // One progress notification came at the start with 0 and one with the first end, at 1 of 2.
    // The last end brings the third.
    EXPECT_EQ(notes_->count(N::NOTIFY_ICON_PROGRESS), 2);
    EXPECT_EQ(notes_->count(N::NOTIFY_ICON_ENDED), 0);
    installs_->endMusicImage(1);
    EXPECT_EQ(notes_->count(N::NOTIFY_ICON_PROGRESS), 3);
    EXPECT_EQ(notes_->count(N::NOTIFY_ICON_ENDED), 1);
    EXPECT_FLOAT_EQ(manager()->getDownloadIconProgress(), 1.f);
    // A song's own image download afterwards is no part of the refresh.
    installs_->endMusicImage(2);
    EXPECT_EQ(notes_->count(N::NOTIFY_ICON_ENDED), 1);

    // Everything current: the refresh ends at once.
    for (auto& [id, music] : manager()->getMusicMap()) {
        music->data.image_inner_version = music->data.image_version;
    }
    // The genre's picture has its own version, 3 in the list above, while the songs are at 2.
    manager()->getGenre(1)->data.image_inner_version = 3;
    notes_->seen.clear();
    manager()->donwloadIcons();
    EXPECT_EQ(notes_->seen, std::vector<int>{N::NOTIFY_ICON_ENDED});
    // With nothing to download the progress reads 0, not the 1 left by the previous refresh.
    EXPECT_FLOAT_EQ(manager()->getDownloadIconProgress(), 0.f);
}

TEST_F(CatalogueTest, DataInstallsAndImageCancelsGoToEverySong) {
    storeList(packagedList());
    manager()->loadMusicListFromDB();
    drain();
    // Song 404 is not in the catalogue. The count goes by the catalogue's songs, so it is 2 and
    // not 3.
    installs_->installing = {1, 16, 404};
    EXPECT_EQ(manager()->countDownloadingMusicData(), 2);
    manager()->cancelDownloadMusicTexture();
    // The cancel is passed to the five songs whether or not they are downloading.
    EXPECT_EQ(installs_->cancelled.size(), 5u);
}

}  // namespace
