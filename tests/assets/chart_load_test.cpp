// Every generated chart loads with the game's chart reader, compiles and
// reloads without losing a note, and asks only for samples that were made.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/GameDefine.h"
#include "game/GameMusicData.h"
#include "tests/assets/asset_paths.h"

using game::GameMusicData;
using game::GameMusicDataScore;

namespace {

// Sets a floor for the list itself: at least 17 songs, of which at least 12 are not packaged.
// Without it, the tests that loop over the list would pass on an empty one.
TEST(ChartLoad, SongListMatchesTheSources) {
    auto songs = asset_test::listedSongs();
    ASSERT_GE(songs.size(), 17u);
    int server = 0;
    for (const auto& s : songs) {
        EXPECT_TRUE(std::filesystem::exists(std::string(TAPBAND_SOURCE_DIR) + "/content/songs/" +
                                            std::to_string(s.id) + ".txt"))
            << s.id;
        server += s.packaged ? 0 : 1;
    }
    EXPECT_GE(server, 12);
}

// Takes each song through its four levels, then compares the note counts between levels. A failed
// ASSERT ends the whole test, so the songs after it go unchecked, while a failed EXPECT lets the
// loop carry on.
TEST(ChartLoad, EveryChartLoadsCompilesAndRisesInDensity) {
    for (const auto& s : asset_test::listedSongs()) {
        SCOPED_TRACE("song " + std::to_string(s.id));
        auto data = GameMusicData::loadMusicDataFromJson(s.id, asset_test::chartPath(s.id));
        ASSERT_NE(data, nullptr);
        size_t counts[4] = {};
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE("level " + std::to_string(level));
            GameMusicDataScore* score = data->getScore(level);
            ASSERT_NE(score, nullptr);
            ASSERT_FALSE(score->notes.empty());
            ASSERT_EQ(score->bpms.size(), 1u);
            EXPECT_FALSE(score->lines.empty());
            EXPECT_FALSE(score->specials.empty());
            EXPECT_FLOAT_EQ(score->musicStartTimeSeconds, 0.f);
            // The music has to run on for more than half a second after the last note.
            EXPECT_GT(score->musicDurationSeconds, score->notes.back()->time + 0.5f);
            // Chart times follow the tempo map exactly.
            for (const auto& n : score->notes) {
                EXPECT_NEAR(n->time, score->getTime(n->beat), 1e-3);
            }
            counts[level] = score->notes.size();

            // Compile and reload: no note may fall off the level's grid, and
            // the side letters must agree with the side the pad implies.
            auto bytes = score->serialize();
            auto loaded =
                GameMusicDataScore::loadFromBytes(bytes.data(), bytes.size(), s.id, level);
            ASSERT_NE(loaded, nullptr);
            ASSERT_EQ(loaded->notes.size(), score->notes.size());
            // Notes are compared by index, which is sound only because the sizes were asserted
            // equal just above.
            for (size_t i = 0; i < score->notes.size(); ++i) {
                EXPECT_EQ(loaded->notes[i]->side, score->notes[i]->side) << "note " << i;
            }
            // Level 0 may use one side only, so its second count must be 0. The other levels need
            // notes on both sides.
            if (level == 0) {
                EXPECT_EQ(loaded->noteCount[1], 0);
            } else {
                EXPECT_GT(loaded->noteCount[0], 0);
                EXPECT_GT(loaded->noteCount[1], 0);
            }
        }
        // Tap mode sounds every melody note; the grids rise in density.
        EXPECT_EQ(counts[0], counts[3]);
        EXPECT_LE(counts[1], counts[2]);
        EXPECT_LE(counts[2], counts[3]);
        // Neighbouring levels may tie, but the rise from 1 to 3 must be real: 80, 80, 120 passes,
        // while 120, 120, 120 fails here.
        EXPECT_LT(counts[1], counts[3]);
    }
}

TEST(ChartLoad, EverySoundAChartUsesHasASampleForEveryInstrument) {
    for (const auto& s : asset_test::listedSongs()) {
        auto data = GameMusicData::loadMusicDataFromJson(s.id, asset_test::chartPath(s.id));
        ASSERT_NE(data, nullptr) << s.id;
        for (const auto& [level, score] : data->scores) {
            for (const auto& sound : score->useSounds) {
                // Each sound is looked up for instruments 1 to 5, because a chart names only a
                // type and a number and the instrument completes the file name.
                for (int inst = 1; inst <= 5; ++inst) {
                    std::string name;
                    game::GameDefine::getInstrumentFileName(name, inst, sound->soundType,
                                                            sound->soundNumber);
                    // Type 0 sounds sit together in the package's SE directory, while other types
                    // have one directory for each instrument.
                    std::string dir =
                        sound->soundType == 0
                            ? asset_test::packageDir() + "/SE/"
                            : asset_test::workDir() + "/instruments/" + std::to_string(inst) + "/";
                    EXPECT_TRUE(std::filesystem::exists(dir + name))
                        << "song " << s.id << " needs " << name;
                }
            }
        }
    }
}

TEST(ChartLoad, PackagedSongsShipTheirChartAndData) {
    for (const auto& s : asset_test::listedSongs()) {
        std::string id = std::to_string(s.id);
        std::string pkg = asset_test::packageDir() + "/musics/";
        // The comparison works both ways: a packaged song must have the file, and a song that is
        // not packaged must not have it.
        EXPECT_EQ(std::filesystem::exists(pkg + "score" + id + ".json"), s.packaged) << id;
        EXPECT_EQ(std::filesystem::exists(pkg + "music" + id + "_common.zip"), s.packaged) << id;
        // The server directory has to hold a chart for every listed song, packaged or not.
        EXPECT_TRUE(
            std::filesystem::exists(asset_test::serverDir() + "/musics/music" + id + "_score.json"))
            << id;
        if (s.packaged) {
            // The packaged chart must match the generated one character for character, so a stale
            // copy in the package fails.
            EXPECT_EQ(asset_test::readText(pkg + "score" + id + ".json"),
                      asset_test::readText(asset_test::chartPath(s.id)));
        }
    }
}

}  // namespace
