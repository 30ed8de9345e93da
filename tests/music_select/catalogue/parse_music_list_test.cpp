// The song list as publishers write it and as the server sends it.

#include "music_select/catalogue/ParseMusicListJson.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "music_select/catalogue/InstrumentModel.h"
#include "music_select/catalogue/ShopGenre.h"
#include "music_select/catalogue/ShopMusic.h"

namespace {

using music_select::ParseMusicListJson;

// A file that cannot be opened gives an empty string here; the parse or replaced() then reports
// it.
std::string smallList() {
    std::ifstream in(TAPBAND_SOURCE_DIR "/tests/fixtures/songlists/small.json");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Changes the first match only. A missing pattern is reported, because a fault case would
// otherwise run on the unchanged list and fail for a misleading reason.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST(SongList, ParsesSongsGenresShelvesAndInstrumentsForEachClass) {
    // The fixture's URLs end in a letter for their class, which shows which key was read. Class 1
    // takes "zip@2x" and gets z1x for the first song, while class 2 gets the bare z1.
    const char* suffix[3] = {"p", "x", ""};
    for (int cls = 0; cls < 3; ++cls) {
        SCOPED_TRACE(cls);
        ParseMusicListJson p(cls);
        ASSERT_TRUE(p.parseText(smallList())) << p.getError();
        ASSERT_EQ(p.musics.size(), 2u);
        const auto& one = *p.musics[0];
        EXPECT_EQ(one.id, 1);
        EXPECT_EQ(one.name, "One");
        EXPECT_EQ(one.genre, 5);  // 888 is skipped
        EXPECT_TRUE(one.is_new);  // "new": 2
        EXPECT_EQ(one.version, 2);
        EXPECT_EQ(one.image_version, 3);
        EXPECT_EQ(one.sample_url, "s1");
        EXPECT_EQ(one.scores_url, "c1");
        EXPECT_EQ(one.zip_url, std::string("z1") + suffix[cls]);
        EXPECT_EQ(one.image_url, std::string("i1") + suffix[cls]);
        // Local state keeps its defaults until the database merge.
        EXPECT_EQ(one.data_inner_version, -1);
        EXPECT_EQ(one.hi_score[2], -1);
        const auto& two = *p.musics[1];
        EXPECT_EQ(two.genre, 5);
        EXPECT_FALSE(two.is_new);
        EXPECT_EQ(two.image_version, -1);  // no "resource_version"

        // Ascending sort keys; equal keys keep document order.
        ASSERT_EQ(p.genres.size(), 3u);
        EXPECT_EQ(p.genres[0]->id, 7);
        EXPECT_EQ(p.genres[1]->id, 5);
        EXPECT_EQ(p.genres[2]->id, 6);
        EXPECT_EQ(p.genres[0]->image_version, 4);
        EXPECT_EQ(p.genres[1]->image_version, -1);
        EXPECT_EQ(p.genres[1]->image_url, std::string("g5") + suffix[cls]);
        // A shelf entry naming no listed song is dropped.
        EXPECT_EQ(p.genres[1]->music_ids, (std::vector<int>{2, 1}));
        // Genre 6 has a shelf that is present but empty, which is valid. Leaving the shelf out
        // altogether fails the parse, as a later test shows.
        EXPECT_TRUE(p.genres[2]->music_ids.empty());

        ASSERT_EQ(p.instruments.size(), 1u);
        EXPECT_EQ(p.instruments[0]->version, 2);
        EXPECT_EQ(p.instruments[0]->inner_version, -1);
        EXPECT_EQ(p.instruments[0]->data_url, std::string("r1") + suffix[cls]);
    }
}

TEST(SongList, DisplayGenreSkipsTheMyMusicShelf) {
    // The first number other than 888 wins, and -1 means that nothing but 888 was found. The comma
    // in "888," adds no entry that would read as 0. Text is read leniently: leading blanks are
    // skipped, "12abc" gives 12, and a list with no number at its start gives 0. A negative id
    // such as -4 is an ordinary result.
    const struct {
        const char* list;
        int genre;
    } cases[] = {{"888,5", 5}, {"5,888", 5}, {"888", -1},  {"888,", -1},  {"888,888,3", 3},
                 {"", 0},      {"x", 0},     {"-4,1", -4}, {"12abc", 12}, {" 7", 7}};
    for (const auto& c : cases) {
        // 99 is none of the expected results, so an output that was not written shows up.
        int genre = 99;
        ASSERT_TRUE(music_select::displayGenreOf(c.list, genre)) << c.list;
        EXPECT_EQ(genre, c.genre) << c.list;
    }
    int genre = 99;
    // 2147483648 is one more than a 32-bit int can hold and is refused, even behind a skipped 888;
    // -2147483648 just fits.
    EXPECT_FALSE(music_select::displayGenreOf("888,2147483648", genre));
    EXPECT_TRUE(music_select::displayGenreOf("-2147483648", genre));
    // The lowest int is written as a difference because 2147483648 does not fit an int, so
    // negating it would give a wider type.
    EXPECT_EQ(genre, -2147483647 - 1);
}

// Every way a list can be wrong fails the whole parse with nothing kept.
TEST(SongList, AnyFaultFailsTheWholeListAndKeepsNoRecord) {
    // A case changes the good list in one place or replaces it outright, so the refusal can be put
    // down to that fault. Renaming shelf "6" to "66", for instance, leaves genre 6 listed but
    // without a shelf.
    const std::string good = smallList();
    // The numbers lie just or far outside their range: 4294967296 would become 0 if cut to 32
    // bits, -3e9 is below -2147483648, and 1e999 overflows a double to infinity. In the names, C3
    // opens a two-byte UTF-8 character but 28 cannot continue one, and C0 AF is a two-byte
    // spelling of the slash, which has to be written in one byte.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no instrument member", replaced(good, "\"instrument\"", "\"instruments\"")},
        {"no shelf for a genre", replaced(good, "\"6\": []", "\"66\": []")},
        {"a shelf element not a number", replaced(good, "[2, 1, 99]", "[2, \"1\"]")},
        {"an id of the wrong type", replaced(good, "\"id\": 2,", "\"id\": \"2\",")},
        {"a required key missing", replaced(good, "\"scores\": \"c2\", ", "")},
        {"the class's archive key missing", replaced(good, "\"zip@2x\": \"z2x\", ", "")},
        {"a song that is not an object", replaced(good, "\"musics\": [", "\"musics\": [3, ")},
        {"a song id twice", replaced(good, "\"id\": 2,", "\"id\": 1,")},
        {"a genre id twice", replaced(good, "\"id\": 6,", "\"id\": 5,")},
        {"an instrument id twice", replaced(good, "\"r1p\"}",
                                            "\"r1p\"}, {\"id\": 1, \"resource_version\": 1, "
                                            "\"resource_zip\": \"a\", \"resource_zip@2x\": \"a\", "
                                            "\"resource_zip@2x~ipad\": \"a\"}")},
        {"an id past 32 bits", replaced(good, "\"id\": 2,", "\"id\": 2147483648,")},
        {"a version below 32 bits", replaced(good, "\"version\": 1,", "\"version\": -3e9,")},
        {"a sort key past 32 bits", replaced(good, "\"sort\": 3,", "\"sort\": 1e10,")},
        {"a shelf id past 32 bits", replaced(good, "[2, 1, 99]", "[2, 1, 4294967296]")},
        {"an infinite number", replaced(good, "\"version\": 1,", "\"version\": 1e999,")},
        {"a genre id past 32 bits", replaced(good, "\"5,888\"", "\"99999999999\"")},
        {"invalid UTF-8 in a name", replaced(good, "\"Two\"", "\"T\xc3\x28o\"")},
        {"an overlong UTF-8 form", replaced(good, "\"Two\"", "\"T\xc0\xafo\"")},
        {"bytes after the document", good + " {}"},
        {"a syntax error", replaced(good, "\"shelf\":", "\"shelf\"")},
        {"an empty document", ""},
        {"not an object", "[1, 2]"},
        {"nested too deeply",
         replaced(good, "\"shelf\":",
                  "\"x\": " + std::string(40, '[') + std::string(40, ']') + ", \"shelf\":")},
    };
    for (const auto& c : cases) {
        // Class 1 reads "zip@2x", the key that one of the cases removes.
        ParseMusicListJson p(1);
        EXPECT_FALSE(p.parseText(c.text)) << c.what;
        EXPECT_FALSE(p.getError().empty()) << c.what;
        // A fault found late, such as a repeated instrument id or bytes after the document, must
        // also leave no songs and genres behind.
        EXPECT_TRUE(p.musics.empty() && p.genres.empty() && p.instruments.empty()) << c.what;
    }
    // Nesting within the limit, and a large object depth, are told apart.
    ParseMusicListJson deep(1);
    // Half a million open braces must come back as an ordinary refusal; a parser that went one
    // call deeper for each brace could run out of stack.
    EXPECT_FALSE(deep.parseText(std::string(500000, '{')));
    ParseMusicListJson fine(1);
    // Four levels are accepted where forty were refused. The unknown member "x" is ignored and
    // does not make the list invalid.
    EXPECT_TRUE(fine.parseText(replaced(good, "\"shelf\":", "\"x\": [[[[]]]], \"shelf\":")))
        << fine.getError();
}

TEST(SongList, WrongClassOrFilledListsFail) {
    // The classes run from 0 to 2, so these are the nearest values outside. The constructor takes
    // them and parseText refuses.
    for (int cls : {-1, 3}) {
        ParseMusicListJson p(cls);
        EXPECT_FALSE(p.parseText(smallList())) << cls;
    }
    ParseMusicListJson p(2);
    ASSERT_TRUE(p.parseText(smallList()));
    // The parser only appends to empty lists.
    EXPECT_FALSE(p.parseText(smallList()));
    // The refused second parse also drops what the first one had read, so results have to be taken
    // out before the same parser is used again.
    EXPECT_TRUE(p.musics.empty());
    // An empty instrument list is a valid list.
    ParseMusicListJson none(2);
    std::string text = smallList();
    const size_t at = text.find("\"instrument\": [");
    // The instruments are the fixture's last member, so cutting the text there and closing the
    // object gives a complete document.
    text = text.substr(0, at) + "\"instrument\": []}";
    EXPECT_TRUE(none.parseText(text)) << none.getError();
}

TEST(SongList, PackagedListParses) {
    std::ifstream in(TAPBAND_PACKAGE_DIR "/musics/musics.json");
    // Without this check a missing package would show up as a syntax error in an empty text.
    ASSERT_TRUE(in);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ParseMusicListJson p(1);
    ASSERT_TRUE(p.parseText(text)) << p.getError();
    // Just the presence of records is checked, so songs can be added to the package without
    // touching this test.
    EXPECT_FALSE(p.musics.empty());
    EXPECT_FALSE(p.genres.empty());
    EXPECT_FALSE(p.instruments.empty());
}

TEST(CatalogueItems, UpdateTakesOnlyItsOwnIdAndTellsWhetherAnythingChanged) {
    music_select::ShopGenre::S_GENRE_DATA g;
    g.id = 4;
    g.sort = 9;
    g.music_ids = {1, 2};
    engine::RefPtr<music_select::ShopGenre> genre(music_select::ShopGenre::create(g));
    auto other = g;
    other.id = 5;
    other.name = "changed";
    // A record with another id is refused before anything is copied, so the name stays empty.
    EXPECT_FALSE(genre->update(other));
    EXPECT_TRUE(genre->data.name.empty());
    // The id matches but nothing differs, so the answer is false; callers can use it to skip
    // needless work.
    EXPECT_FALSE(genre->update(g));
    auto shelf = g;
    // The order of a shelf is part of its content: the same two songs swapped count as a change.
    shelf.music_ids = {2, 1};
    shelf.sort = 1;
    EXPECT_TRUE(genre->update(shelf));
    EXPECT_EQ(genre->data.music_ids, (std::vector<int>{2, 1}));
    EXPECT_EQ(genre->data.sort, 9);  // the sort key stays

    music_select::ShopMusic::S_MUSIC_DATA m;
    m.id = 16;
    engine::RefPtr<music_select::ShopMusic> music(music_select::ShopMusic::create(m));
    EXPECT_FALSE(music->update(m));
    // A changed play result counts as a change too, not just the data that comes from the server.
    m.tap_result[1] = 2;
    EXPECT_TRUE(music->update(m));
    EXPECT_EQ(music->data.tap_result[1], 2);

    music_select::InstrumentModel::S_INSTRUMENT_DATA i;
    i.id = 3;
    engine::RefPtr<music_select::InstrumentModel> inst(music_select::InstrumentModel::create(i));
    i.inner_version = 2;
    EXPECT_TRUE(inst->update(i));
    // The first update stored the new inner_version, so the same record no longer differs.
    EXPECT_FALSE(inst->update(i));
}

TEST(CatalogueItems, FileNamesFollowTheIds) {
    music_select::ShopMusic::S_MUSIC_DATA m;
    m.id = 52;
    engine::RefPtr<music_select::ShopMusic> music(music_select::ShopMusic::create(m));
    EXPECT_EQ(music->getPlistFileName(), "M52.plist");
    EXPECT_EQ(music->getIconFileName(), "M52.png");
    EXPECT_EQ(music->getTitleFileName(), "music52_title.png");
    EXPECT_EQ(music->getSampleBgmFileName(), "52_sample.mp3");
    // The sample has one name as a loose file and another inside the song's archive.
    EXPECT_EQ(music->getSampleBgmInZipFileName(), "52T.mp3");
    EXPECT_EQ(music->getZipFileName(), "music52_data.zip");
    EXPECT_EQ(music->getScoresJsonName(), "music52_score.json");

    music_select::InstrumentModel::S_INSTRUMENT_DATA i;
    i.id = 7;
    engine::RefPtr<music_select::InstrumentModel> inst(music_select::InstrumentModel::create(i));
    EXPECT_EQ(inst->getImageFileName(), "instrument_7.png");
    EXPECT_EQ(inst->getPlistFileName(), "I7.plist");
    EXPECT_EQ(inst->getSampleSeFileName(), "I7T.mp3");
    // An instrument's archive follows the same pattern as a song's, so equal ids give equal names
    // and the two can be told apart only by where they are kept.
    EXPECT_EQ(inst->getZipFileName(), "music7_data.zip");

    music_select::ShopGenre::S_GENRE_DATA g;
    g.id = 3;
    engine::RefPtr<music_select::ShopGenre> genre(music_select::ShopGenre::create(g));
    EXPECT_EQ(genre->getZipFileName(), "3_genre.zip");
    // The position in this table is the texture index. The flag is true for a sprite sheet, named
    // by its plist, and false for a plain picture.
    const std::pair<const char*, bool> textures[6] = {
        {"3_ground.png", false},     {"3_home.plist", true},       {"3_window.plist", true},
        {"3_bird_left.plist", true}, {"3_bird_right.plist", true}, {"3_terrace.png", false}};
    for (int t = 0; t < 6; ++t) {
        const auto [name, sheet] = genre->getTextureFileName(t);
        EXPECT_EQ(name, textures[t].first);
        EXPECT_EQ(sheet, textures[t].second) << t;
    }
    // An index past the last texture gives an empty name.
    EXPECT_TRUE(genre->getTextureFileName(6).first.empty());
}

// A picture that is nowhere must not count as there: the view would wait for
// a texture that never loads instead of asking for its download.
TEST(CatalogueItems, PicturesThatAreNowhereAreNotThere) {
    music_select::ShopGenre::S_GENRE_DATA g;
    // The test supplies no pictures for this id, so all six genre textures and the instrument's
    // picture have to be reported as absent.
    g.id = 9876;
    engine::RefPtr<music_select::ShopGenre> genre(music_select::ShopGenre::create(g));
    for (int t = 0; t < 6; ++t) {
        EXPECT_FALSE(genre->hasTexture(t)) << t;
    }
    music_select::InstrumentModel::S_INSTRUMENT_DATA i;
    i.id = 9876;
    engine::RefPtr<music_select::InstrumentModel> inst(music_select::InstrumentModel::create(i));
    EXPECT_FALSE(inst->hasTexture());
}

}  // namespace
