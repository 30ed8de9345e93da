/*
 * Checks the compiled chart format from writing to loading, and the manager that holds loaded
 * charts. A chart read from JSON is saved and compared with a byte table written by hand; the same
 * table then serves as a file to load, as input to cut short and as a base for patched copies.
 * Loading turns the places stored in the file into those of the level and derives each note's side
 * from the result, so loaded charts differ from the stored bytes on purpose. Files go through the
 * writable path, which has to be set before a chart is loaded or saved by its default location.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/platform/file_utils.h"
#include "game/chart/GameMusicData.h"
#include "game/chart/GameMusicDataManager.h"

using game::GameDefine;
using game::GameMusicData;
using game::GameMusicDataManager;
using game::GameMusicDataScore;
using D = GameDefine;

namespace {

namespace fs = std::filesystem;

// tests/fixtures/charts/small.json, level 1, music 7, written out by hand
// from the file layout: little-endian int32 fields, fixed point = s x 1920.
const std::vector<uint8_t> kGoldenLevel1 = {
    0x01, 0x00, 0x00, 0x00,  // format version 1
    0x07, 0x00, 0x00, 0x00,  // music id 7
    0x01, 0x00, 0x00, 0x00,  // level 1 (2 x 2)
    0xC0, 0xE4, 0x00, 0x00,  // duration 30.5 s -> 58560
    0xE0, 0x01, 0x00, 0x00,  // start time 0.25 s -> 480
    0x04, 0x00, 0x00, 0x00,  // 4 notes
    // note 0: tick 480, 1.0 s, pitch 1, side P, place 8, rhythm 2
    0xE0, 0x01, 0x00, 0x00, 0x80, 0x07, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00,
    // note 1: tick 960, 1.5 s -> 2880, pitch 2, side C, place 0, C 4
    0xC0, 0x03, 0x00, 0x00, 0x40, 0x0B, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x00,
    // note 2: tick 960, 2880, pitch 2, side P, place 2, E 4, special
    0xC0, 0x03, 0x00, 0x00, 0x40, 0x0B, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x01,
    // note 3: tick 960, 2880, pitch 2, side C, place 10, G+ 5, special
    0xC0, 0x03, 0x00, 0x00, 0x40, 0x0B, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x0A, 0x00, 0x00, 0x00, 0x0C, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00,
    0x00,                                            // 1 special group
    0xC0, 0x03, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,  // tick 960, count 2
    0x02, 0x00, 0x00, 0x00,                          // 2 tempo points
    // 120 bpm -> 230400, tick 0, 0.5 s -> 960
    0x00, 0x84, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x03, 0x00, 0x00,
    // 90 bpm -> 172800, tick 1920, 2.5 s -> 4800
    0x00, 0xA3, 0x02, 0x00, 0x80, 0x07, 0x00, 0x00, 0xC0, 0x12, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x00,                                                                    // 1 line
    0xE0, 0x01, 0x00, 0x00, 0x80, 0x07, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,  // 480, 1.0 s, pitch 1
    0x04, 0x00, 0x00, 0x00,                                                  // 4 sounds
    0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,                          // rhythm 2
    0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,                          // C 4
    0x07, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,                          // E 4
    0x0C, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,                          // G+ 5
};

// Reads the bytes unchanged up to the end of the stream. A file that cannot be opened gives an
// empty vector, so a missing file shows up as a failed comparison.
std::vector<uint8_t> readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ChartFileTest : public ::testing::Test {
protected:
    // Gives each test a directory named after it, emptied before the run rather than after, so the
    // files of the last run remain until the next. Only the test's own name is used, so two suites
    // sharing a test name would share the directory.
    void SetUp() override {
        dir_ = fs::path(TAPBAND_BINARY_DIR) / "test_tmp" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "writable");
        // FileUtils is shared by the whole process, so the path is set again for every test.
        engine::FileUtils::getInstance()->setWritablePath((dir_ / "writable").string());
    }
    // Parses the JSON chart under music id 7, the id in the golden bytes. The caller owns the
    // result, which is null if the chart is refused.
    std::unique_ptr<GameMusicData> fixture() {
        return GameMusicData::loadMusicDataFromJson(
            7, TAPBAND_SOURCE_DIR "/tests/fixtures/charts/small.json");
    }
    // Ends in a slash because callers append the file name, or pass it to saveToFile, without
    // adding a separator.
    std::string writable() const { return (dir_ / "writable").string() + "/"; }
    fs::path dir_;
};

}  // namespace

TEST_F(ChartFileTest, CompiledBytesMatchTheLayout) {
    auto song = fixture();
    ASSERT_NE(song, nullptr);
    const std::string out = (dir_ / "out" / "sub").string() + "/";
    ASSERT_TRUE(song->saveToFile(out));  // creates the missing directories
    EXPECT_EQ(readAll(out + "music_score_7_1.score"), kGoldenLevel1);
    // The new directory must be open to its owner alone: the mask keeps all permission bits, so
    // any right for group or others fails the comparison.
    EXPECT_EQ(fs::status(dir_ / "out" / "sub").permissions() & fs::perms::all,
              fs::perms::owner_all);
    // Every level gets a file, even one without notes. Only level 1 is compared byte by byte.
    for (int level : {0, 2, 3}) {
        EXPECT_TRUE(fs::exists(out + GameMusicDataScore::getFilename(7, level)));
    }
}

TEST_F(ChartFileTest, LoadTranslatesPlacesAndCountsSides) {
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(writable() + "music_score_7_1.score", std::ios::binary)
        .write(reinterpret_cast<const char*>(kGoldenLevel1.data()),
               static_cast<std::streamsize>(kGoldenLevel1.size()));
    auto score = GameMusicDataScore::loadMusicData(7, 1);
    ASSERT_NE(score, nullptr);
    EXPECT_FLOAT_EQ(score->musicDurationSeconds, 30.5f);
    EXPECT_FLOAT_EQ(score->musicStartTimeSeconds, 0.25f);
    ASSERT_EQ(score->notes.size(), 4u);
    // master 8, 0, 2, 10 -> 2 x 2 places 2, 0, 1, 3; sides follow the place, not the file.
    const int places[] = {2, 0, 1, 3};
    // Notes 2 and 3 are stored as P and C but come out as C and P. In the 2 x 2 layout places 0
    // and 1 belong to C, 2 and 3 to P.
    const D::PLAY_SIDE sides[] = {D::PLAY_SIDE_P, D::PLAY_SIDE_C, D::PLAY_SIDE_C, D::PLAY_SIDE_P};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(score->notes[i]->place, places[i]);
        EXPECT_EQ(score->notes[i]->side, sides[i]);
    }
    EXPECT_TRUE(score->notes[3]->special);
    // A beat is 480 ticks, so tick 960 is beat 2 and the second tempo point at tick 1920 is beat
    // 4.
    EXPECT_FLOAT_EQ(score->notes[1]->beat, 2.f);
    EXPECT_EQ(score->getNoteCount(0), 2);
    EXPECT_EQ(score->getNoteCount(1), 2);
    ASSERT_EQ(score->bpms.size(), 2u);
    // 90 beats a minute divided by 60.
    EXPECT_FLOAT_EQ(score->bpms[1]->beatsPerSecond, 1.5f);
    EXPECT_FLOAT_EQ(score->bpms[1]->beat, 4.f);
    ASSERT_EQ(score->rhythmSounds.size(), 1u);
    EXPECT_EQ(score->rhythmSounds[0]->soundNumber, 2);
    EXPECT_EQ(score->getSpecial(960)->count, 2);
    EXPECT_EQ(score->lines.size(), 1u);
    // Written again, the sides and places are the loaded ones.
    ASSERT_TRUE(score->saveToFile());
    const auto again = readAll(writable() + "music_score_7_1.score");
    EXPECT_EQ(again.size(), kGoldenLevel1.size());
    // The last argument turns off the translation of places. The saved places already belong to
    // the level, and translating again would turn place 2 into 1.
    auto stored = GameMusicDataScore::loadFromBytes(again.data(), again.size(), 7, 1, false);
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->notes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(stored->notes[i]->place, places[i]) << i;
        EXPECT_EQ(stored->notes[i]->side, sides[i]) << i;
    }
}

TEST_F(ChartFileTest, EveryTruncationAndMismatchFails) {
    // Tries each length from 0 to one byte short, so every field and every list is cut at each
    // possible point. None of them may give a partly filled chart.
    for (size_t n = 0; n < kGoldenLevel1.size(); ++n) {
        EXPECT_EQ(GameMusicDataScore::loadFromBytes(kGoldenLevel1.data(), n, 7, 1), nullptr) << n;
    }
    EXPECT_NE(GameMusicDataScore::loadFromBytes(kGoldenLevel1.data(), kGoldenLevel1.size(), 7, 1),
              nullptr);
    // The id and level asked for must match the header, so a chart stored under the wrong name is
    // not accepted as another song or level.
    EXPECT_EQ(GameMusicDataScore::loadFromBytes(kGoldenLevel1.data(), kGoldenLevel1.size(), 8, 1),
              nullptr);
    EXPECT_EQ(GameMusicDataScore::loadFromBytes(kGoldenLevel1.data(), kGoldenLevel1.size(), 7, 2),
              nullptr);
    // A hostile note count is refused up front; so is a negative one.
    for (uint8_t top : {0x7F, 0xFF}) {
        auto bytes = kGoldenLevel1;
        // Byte 23 is the highest byte of the note count at offset 20. With 0x7F the count becomes
        // 2130706436, with 0xFF it becomes -16777212.
        bytes[23] = top;
        EXPECT_EQ(GameMusicDataScore::loadFromBytes(bytes.data(), bytes.size(), 7, 1), nullptr);
    }
    EXPECT_EQ(GameMusicDataScore::loadMusicData(7, 1), nullptr);  // no file
}

// A compiled file is outside input too: a tempo the game cannot play is
// refused as firmly as in the chart's source.
TEST_F(ChartFileTest, UnplayableTempoIsRefused) {
    // 24 header bytes + 4 x 29 for the notes + 4 + 8 for the special group + 4 for the tempo count
    // = 156.
    const size_t firstBpm = 156;  // header, 4 notes, 1 special group, tempo count
    // 120 bpm is 230400 = 0x00038400, so its second byte is 0x84. If the layout shifts, the test
    // stops here instead of patching some other field.
    ASSERT_EQ(kGoldenLevel1[firstBpm + 1], 0x84);
    // Patches a copy of the golden bytes with the given tempo, lowest byte first, and loads it.
    // The value is made unsigned before shifting so that negative tempos give their plain bit
    // pattern.
    auto withBpm = [&](int fixed) {
        auto bytes = kGoldenLevel1;
        for (int i = 0; i < 4; ++i) {
            bytes[firstBpm + static_cast<size_t>(i)] =
                static_cast<uint8_t>(static_cast<uint32_t>(fixed) >> (8 * i));
        }
        return GameMusicDataScore::loadFromBytes(bytes.data(), bytes.size(), 7, 1);
    };
    EXPECT_NE(withBpm(1920), nullptr);         // 1 bpm
    EXPECT_NE(withBpm(1000 * 1920), nullptr);  // 1000 bpm
    // Both limits are allowed values, so 1919 and 1000 x 1920 + 1 are the nearest ones that must
    // fail.
    for (int fixed : {0, 1, 1919, -230400, 1000 * 1920 + 1, INT32_MAX}) {
        EXPECT_EQ(withBpm(fixed), nullptr) << fixed;
    }
}

TEST_F(ChartFileTest, FixedPointAndPlaceFiltering) {
    GameMusicDataScore score(3, D::GAME_DATA_LEVEL_2X2);
    EXPECT_FALSE(score.saveToFile());  // no tempo point: nothing written
    EXPECT_FALSE(fs::exists(writable() + "music_score_3_1.score"));
    // One tempo point is enough to make the chart writable.
    score.pushBackBpm(std::make_unique<game::GameMusicDataBpmEvent>(120.f, 0, 0.f));
    score.pushBackNote(std::make_unique<game::GameMusicDataNote>(0, 1.2345f, 0, D::PLAY_SIDE_C, 0,
                                                                 D::SOUND_TYPE_C, 4, false));
    score.pushBackNote(std::make_unique<game::GameMusicDataNote>(
        0, -0.0001f, 0, D::PLAY_SIDE_C, 5, D::SOUND_TYPE_C, 4, false));  // not a 2 x 2 place
    // Place 2 is the master place that becomes place 1 in the 2 x 2 level, so this note survives
    // loading while the one at place 5 does not.
    score.pushBackNote(std::make_unique<game::GameMusicDataNote>(0, -0.0001f, 0, D::PLAY_SIDE_C, 2,
                                                                 D::SOUND_TYPE_C, 4, false));
    const auto bytes = score.serialize();
    // Reads a little-endian int32. The top byte is made unsigned first, because shifting it as an
    // int could run into the sign bit.
    auto field = [&](size_t off) {
        return static_cast<int32_t>(bytes[off] | bytes[off + 1] << 8 | bytes[off + 2] << 16 |
                                    static_cast<uint32_t>(bytes[off + 3]) << 24);
    };
    // The header is 24 bytes and a note 29: seven int32 fields and a flag byte. The extra 4 skips
    // the tick to reach the time.
    EXPECT_EQ(field(24 + 4), 2370);    // 1.2345 x 1920 = 2370.24, truncated
    // -0.0001 x 1920 = -0.192 becomes 0; rounding down would give -1.
    EXPECT_EQ(field(24 + 29 + 4), 0);  // -0.0001 s truncates toward zero
    auto loaded = GameMusicDataScore::loadFromBytes(bytes.data(), bytes.size(), 3, 1);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->notes.size(), 2u);
    // An exact comparison: loading multiplies by this float constant, and dividing by 1920 instead
    // may differ in the last bit.
    EXPECT_EQ(loaded->notes[0]->time, 2370 * 0.00052083336f);
    EXPECT_NEAR(loaded->notes[0]->time, 1.2343751f, 1e-6f);
    EXPECT_EQ(loaded->notes[1]->place, 1);

    // All notes outside the level: zero notes, both counts 0.
    GameMusicDataScore off(3, D::GAME_DATA_LEVEL_TAP);
    off.pushBackBpm(std::make_unique<game::GameMusicDataBpmEvent>(120.f, 0, 0.f));
    off.pushBackNote(std::make_unique<game::GameMusicDataNote>(0, 0.f, 0, D::PLAY_SIDE_P, 3,
                                                               D::SOUND_TYPE_C, 4, false));
    const auto offBytes = off.serialize();
    auto none = GameMusicDataScore::loadFromBytes(offBytes.data(), offBytes.size(), 3, 0);
    // A chart whose notes have all been filtered out is still a valid chart, not a failed load.
    ASSERT_NE(none, nullptr);
    EXPECT_TRUE(none->notes.empty());
    EXPECT_EQ(none->getNoteCount(0), 0);
    EXPECT_EQ(none->getNoteCount(1), 0);
}

TEST_F(ChartFileTest, ManagerKeepsTheSongEntry) {
    auto* m = GameMusicDataManager::getInstance();
    // The song gets an entry even though no chart could be loaded, and isUse then reports false.
    m->loadMusicData(7, 1);  // nothing compiled yet
    ASSERT_NE(m->getMusicData(7), nullptr);
    EXPECT_FALSE(m->getMusicData(7)->isUse());
    ASSERT_TRUE(fixture()->saveToFile(writable()));
    m->loadMusicData(7, 1);
    m->loadMusicData(7, 2);
    ASSERT_NE(m->getMusicData(7)->getScore(1), nullptr);
    // Kept only to compare addresses: an equal pointer after the next load shows that the chart
    // was not replaced. It must not be used once level 1 is deleted.
    GameMusicDataScore* held = m->getMusicData(7)->getScore(1);
    m->loadMusicData(7, 1);  // already held: not reloaded
    EXPECT_EQ(m->getMusicData(7)->getScore(1), held);
    // Without a level, the call removes the entry only when it holds no charts. Here levels 1 and
    // 2 are still loaded.
    m->deleteMusicData(7);  // still holds charts: kept
    ASSERT_NE(m->getMusicData(7), nullptr);
    m->deleteMusicData(7, 1);
    ASSERT_NE(m->getMusicData(7), nullptr);
    // Deleting the last chart removes the song entry too, which also leaves the shared manager
    // without song 7.
    m->deleteMusicData(7, 2);
    EXPECT_EQ(m->getMusicData(7), nullptr);
}
