/*
 * Checks the shared game status without running a scene: scores and result states from judged
 * notes, the music clock across tempo points, note records, taps and the saved game type. The
 * fixture moves the settings into a directory of the test's own, and install() puts a small chart
 * into the music data manager and resets clock and scores against it. The tests then feed in
 * judgements, times or taps and read back what the status made of them. Status and manager are
 * singletons that outlive a test, so a test must set up whatever it relies on.
 */
#include "game/play/GameStatus.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "game/chart/GameMusicDataManager.h"

using game::GameDefine;
using game::GameMusicData;
using game::GameMusicDataManager;
using game::GameMusicDataScore;
using game::GameStatus;
using D = GameDefine;

namespace {

constexpr int kMusic = 9001;

// Installs a play-mode chart for the 2 x 2 level with the given note counts per side.
class GameStatusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // setGameType flushes the settings: keep them in a scratch file.
        // One directory per test: CTest runs the tests of a suite in parallel.
        settingsDir = std::filesystem::path(TAPBAND_BINARY_DIR) / "test_tmp" /
                      (std::string("game_status_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A settings file left by an earlier run would satisfy the file checks of the persistence
        // test without anything having been written.
        std::filesystem::remove_all(settingsDir);
        std::filesystem::create_directories(settingsDir);
        // Must come before the setGameType call below, which may write the settings.
        engine::UserDefault::getInstance()->setFilePath((settingsDir / "settings.txt").string());
        engine::FileUtils::getInstance()->setWritablePath(settingsDir.string());
        gs = GameStatus::getInstance();
        gs->setGameType(D::GAME_TYPE_PLAY);
        gs->difficulty = D::GAME_DIFFICULTY_EASY;
        gs->setMusicID(kMusic);
    }
    // Every note is pushed with side C, whatever sideP says; the per-side counts come from
    // noteCount alone. The manager takes over the score, so the returned pointer is a borrowed one
    // that the next install() for this level makes stale.
    GameMusicDataScore* install(int sideC, int sideP) {
        auto* m = GameMusicDataManager::getInstance();
        m->loadMusicData(kMusic, D::GAME_DATA_LEVEL_2X2);  // creates the entry; nothing on disk
        auto score = std::make_unique<GameMusicDataScore>(kMusic, D::GAME_DATA_LEVEL_2X2);
        score->noteCount[0] = sideC;
        score->noteCount[1] = sideP;
        for (int i = 0; i < sideC + sideP; ++i) {
            score->pushBackNote(std::make_unique<game::GameMusicDataNote>(
                i * 480, 0.f, 0, D::PLAY_SIDE_C, 0, D::SOUND_TYPE_C, 4, false));
        }
        // 120 bpm from t = 1 s (beat 0), 60 bpm from t = 3 s (beat 4).
        score->pushBackBpm(std::make_unique<game::GameMusicDataBpmEvent>(120.f, 0, 1.f));
        // 480 ticks make one beat, so tick 1920 is beat 4. At 120 bpm those four beats take 2 s,
        // which added to the start at 1 s gives 3 s.
        score->pushBackBpm(std::make_unique<game::GameMusicDataBpmEvent>(60.f, 1920, 3.f));
        score->setMusicDurationSeconds(42.f);
        // The same tick twice makes one special of two notes, which is complete only after its
        // second count.
        score->addSpecialElement(480);
        score->addSpecialElement(480);
        // Taken before the move below, which leaves score empty.
        GameMusicDataScore* raw = score.get();
        m->getMusicData(kMusic)->updateScore(D::GAME_DATA_LEVEL_2X2, std::move(score));
        // Both calls follow updateScore because initGameScore builds the note records from the
        // installed chart. It also zeroes the counts, which lets a test install several times in a
        // row.
        gs->resetMusicTime();
        gs->initGameScore();
        return raw;
    }
    void add(int side, int result, int times) {
        for (int i = 0; i < times; ++i) {
            gs->addNoteResult(side, result);
        }
    }
    GameStatus* gs = nullptr;
    std::filesystem::path settingsDir;
};

}  // namespace

// A side's points p are 1 for a very good, 0.8 for a good and 0.6 for an OK, cut to a whole
// number, and its score is 50 x p / notes, cut again. The cases cover both cuts and the exceptions
// at the two ends.
TEST_F(GameStatusTest, ScoreFormula) {
    struct Case {
        int notes, veryGood, good, ok, miss, score;
    } cases[] = {
        {10, 10, 0, 0, 0, 50},  // every note very good
        {10, 9, 0, 0, 1, 45},   // p = 9, e = trunc(450 / 10)
        {100, 0, 0, 1, 0, 1},   // p = 0 but an OK scores 1
        {100, 0, 1, 0, 0, 0},   // p = trunc(0.8) = 0
        {3, 0, 3, 0, 0, 33},    // p2 = trunc(2.4) = 2, e = trunc(100 / 3)
        {10, 9, 1, 0, 0, 45},   // p2 = trunc(9.8) = 9
        {10, 9, 2, 0, 0, 49},   // more hits than notes: e = 50 is capped at 49 below all very good
        {7, 0, 0, 7, 0, 28},    // 0.6 x 7 = 4.2 -> 4, e = trunc(200 / 7)
        {1, 0, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        install(c.notes, 0);
        add(0, D::NOTE_RESULT_VERY_GOOD, c.veryGood);
        add(0, D::NOTE_RESULT_GOOD, c.good);
        add(0, D::NOTE_RESULT_OK, c.ok);
        add(0, D::NOTE_RESULT_MISS, c.miss);
        EXPECT_EQ(gs->getGameScore(0), c.score) << c.notes << "/" << c.veryGood << "/" << c.good;
        // Side 1 has no notes and adds nothing, so the total equals the score of side 0.
        EXPECT_EQ(gs->getGameScore(), c.score);
        EXPECT_EQ(gs->getNoteResultCount(0, D::NOTE_RESULT_MISS), c.miss);
    }
}

TEST_F(GameStatusTest, SidesAndFever) {
    install(4, 0);
    add(1, D::NOTE_RESULT_VERY_GOOD, 3);  // a side without notes scores nothing
    EXPECT_EQ(gs->getGameScore(1), 0);
    EXPECT_EQ(gs->getNoteResultCount(1, D::NOTE_RESULT_VERY_GOOD), 3);
    add(0, D::NOTE_RESULT_VERY_GOOD, 4);
    EXPECT_EQ(gs->getGameScore(), 50);  // one-sided chart: at most 50
    EXPECT_FALSE(gs->feverReached);

    install(2, 2);
    add(0, D::NOTE_RESULT_VERY_GOOD, 2);
    add(1, D::NOTE_RESULT_GOOD, 2);  // 50 + trunc(50 x 1 / 2) = 75
    EXPECT_EQ(gs->getGameScore(), 75);
    EXPECT_FALSE(gs->feverReached);
    add(1, D::NOTE_RESULT_VERY_GOOD, 1);  // p = 1 + trunc(1.6) = 2 -> 49: 99
    EXPECT_EQ(gs->getGameScore(), 99);
    // Fever is off at 75 and on at 99; the test leaves open where between them it starts.
    EXPECT_TRUE(gs->feverReached);
    // A side that does not exist scores 0.
    EXPECT_EQ(gs->getGameScore(7), 0);
    gs->resetMusicTime();
    EXPECT_FALSE(gs->feverReached);
}

TEST_F(GameStatusTest, ResultStateBoundaries) {
    // Two sides of 100 notes: OK counts give exact side scores (0.6 x OK / 2).
    struct Case {
        // The totals lie on both sides of each limit: 95 is state 4, 94 and 61 are state 3, 60 and
        // 31 are state 2, and 30 is state 1.
        int sideC, sideP, state;
    } cases[] = {{49, 46, 4}, {49, 45, 3}, {49, 12, 3}, {49, 11, 2}, {30, 1, 2}, {30, 0, 1}};
    for (const Case& c : cases) {
        install(100, 100);
        // Rounds up to the fewest OKs that reach the side score. For 49, 4900 / 30 is 163.3, so
        // 164 OKs: 0.6 x 164 is cut to 98 and half of that is 49. With 163 it would be 97 and then
        // 48. More judgements than notes are accepted.
        add(0, D::NOTE_RESULT_OK, c.sideC * 100 / 30 + (c.sideC * 100 % 30 ? 1 : 0));
        add(1, D::NOTE_RESULT_OK, c.sideP * 100 / 30 + (c.sideP * 100 % 30 ? 1 : 0));
        ASSERT_EQ(gs->getGameScore(0), c.sideC);
        ASSERT_EQ(gs->getGameScore(1), c.sideP == 0 ? 0 : c.sideP);
        EXPECT_EQ(gs->getResultState(), c.state) << c.sideC + c.sideP;
    }
}

TEST_F(GameStatusTest, ClockAcrossTempoPoints) {
    install(1, 0);
    EXPECT_FLOAT_EQ(gs->getMusicBPM(), 120.f);
    EXPECT_FLOAT_EQ(gs->getMusicSecondByBeat(), 0.5f);
    EXPECT_FLOAT_EQ(gs->getMusicSecondInLine_First(), 2.f);
    // The order of the steps matters. After 4.5 s the clock is on the second tempo point, so going
    // back to 2.5 s is counted from there: 4 + (2.5 - 3) x 1 = 3.5, where the first tempo would
    // give 3.
    struct Step {
        float t, bpm, beat;
        int index;
    } steps[] = {
        {0.f, 120.f, -2.f, 0},  // count-in before the first point
        {2.f, 120.f, 2.f, 0},  {3.f, 60.f, 4.f, 1},
        {4.5f, 60.f, 5.5f, 1}, {2.5f, 60.f, 3.5f, 1},  // the cursor never moves back
    };
    for (const Step& s : steps) {
        gs->setMusicTime(s.t);
        EXPECT_FLOAT_EQ(gs->getMusicBPM(), s.bpm) << s.t;
        EXPECT_FLOAT_EQ(gs->getMusicBeatFromStart(), s.beat) << s.t;
        EXPECT_EQ(gs->getBpmIndex(), s.index) << s.t;
    }
    // The beat of the step before the last one, 4.5 s, not of the latest time set.
    EXPECT_FLOAT_EQ(gs->getMusicBeatFromStartPrev(), 5.5f);
}

TEST_F(GameStatusTest, BeatFlagOnCeilingChange) {
    install(1, 0);
    // Beat = 2 x (t - 1): t = 1.95 -> 1.9, 2.0 -> 2.0, 2.05 -> 2.1.
    gs->setMusicTime(1.95f);
    // Clears whatever the first time change raised, so the flag read below comes from the later
    // ones.
    gs->setMusicUpdateBeat(false);
    gs->setMusicTime(2.0f);
    // Landing exactly on beat 2 does not raise the flag; the first time past it does.
    EXPECT_FALSE(gs->getMusicUpdateBeat());  // ceilings 2 and 2
    gs->setMusicTime(2.05f);
    EXPECT_TRUE(gs->getMusicUpdateBeat());  // 2 -> 3
    gs->setMusicTime(2.06f);
    EXPECT_TRUE(gs->getMusicUpdateBeat());  // only the scene clears it
}

TEST_F(GameStatusTest, JudgeRecordsAndSpecials) {
    install(2, 1);
    EXPECT_FLOAT_EQ(gs->getMusicDuration(), 42.f);
    // Three notes and one spare. The spare repeats the index of the last note, 2, instead of going
    // on to 3.
    ASSERT_EQ(gs->getNoteStateCount(), 4);
    EXPECT_EQ(gs->getNote(0)->index, 0);
    EXPECT_EQ(gs->getNote(3)->index, 2);  // the spare record
    EXPECT_EQ(gs->getNote(1)->result, D::NOTE_RESULT_NONE);
    // This is -2 to the power 31, which a float holds exactly, so plain equality works.
    EXPECT_EQ(gs->getNote(1)->noteTime, -2147483648.0f);
    EXPECT_EQ(gs->getNote(-1), nullptr);
    EXPECT_EQ(gs->getNote(4), nullptr);
    EXPECT_EQ(gs->getNoteCount(1), 1);

    ASSERT_EQ(gs->getSpecialStates().size(), 1u);
    gs->addSpecialCount(480);
    EXPECT_FALSE(gs->getSpecialNow());
    gs->addSpecialCount(480);
    EXPECT_TRUE(gs->getSpecialNow());

    gs->setGameType(D::GAME_TYPE_TAP);
    // Builds the records anew for tap mode: 25 of them, although the installed chart has three
    // notes, and with the special flag cleared.
    gs->initGameScore();
    ASSERT_EQ(gs->getNoteStateCount(), 25);
    EXPECT_EQ(gs->getNote(24)->index, 24);
    EXPECT_FALSE(gs->getSpecialNow());
}

TEST_F(GameStatusTest, DataLevelAndTouches) {
    struct Case {
        D::GAME_TYPE type;
        int difficulty;
        D::GAME_DATA_LEVEL_TYPE level;
    } cases[] = {
        {D::GAME_TYPE_TAP, 2, D::GAME_DATA_LEVEL_TAP},
        {D::GAME_TYPE_PLAY, 0, D::GAME_DATA_LEVEL_2X2},
        {D::GAME_TYPE_PLAY, 1, D::GAME_DATA_LEVEL_3X3},
        {D::GAME_TYPE_PLAY, 2, D::GAME_DATA_LEVEL_4X4},
        {D::GAME_TYPE_PLAY, 7, D::GAME_DATA_LEVEL_2X2},
    };
    // Tap mode ignores the difficulty, so 2 does not give the 4 x 4 level there. In play mode an
    // unknown difficulty such as 7 falls back to 2 x 2.
    for (const Case& c : cases) {
        gs->setGameType(c.type);
        gs->difficulty = static_cast<D::GAME_DIFFICULTY_TYPE>(c.difficulty);
        EXPECT_EQ(gs->getDataLevel(), c.level);
    }
    gs->onTapClear();
    // Taps on a pad are counted: after two taps and one release the pad is still held, and only
    // the second release below frees it.
    gs->onTap(3);
    gs->onTap(3);
    gs->offTap(3);
    gs->onTap(99);  // out of range: ignored
    EXPECT_TRUE(gs->getTap(3));
    EXPECT_TRUE(gs->getTapNow(3));
    // Ends the "tapped now" state but not the hold, so the two flags part here.
    gs->updateTap();
    EXPECT_FALSE(gs->getTapNow(3));
    EXPECT_TRUE(gs->getTap(3));
    gs->offTap(3);
    EXPECT_FALSE(gs->getTap(3));

    std::string s;
    gs->genreId = 801;
    EXPECT_TRUE(gs->getGenreIDstr(s));
    EXPECT_EQ(s, "801");
    gs->instrumentId = 3;
    // The name is built from the instrument id, the note and the octave, with a plus sign for
    // sharp: 3, F sharp and 4 give I3_F+4.mp3.
    EXPECT_TRUE(gs->getInstrumentFileName(s, D::SOUND_TYPE_F_SHARP, 4));
    EXPECT_EQ(s, "I3_F+4.mp3");
}

TEST_F(GameStatusTest, GameTypeIsPersistedOnlyWhenItChanges) {
    namespace fs = std::filesystem;
    const fs::path& dir = settingsDir;
    auto* ud = engine::UserDefault::getInstance();
    // SetUp left the type at PLAY, so this is a real change and is written.
    gs->setGameType(D::GAME_TYPE_TAP);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(ud->getIntegerForKey(GameStatus::KEY_GAME_TYPE, -1), 0);
    EXPECT_TRUE(fs::exists(dir / "settings.txt"));  // flushed
    // With the file gone, its presence after the next call shows whether that call wrote.
    fs::remove(dir / "settings.txt");
    gs->setGameType(D::GAME_TYPE_TAP);  // unchanged: the store is not touched
    EXPECT_FALSE(fs::exists(dir / "settings.txt"));
    gs->setGameType(D::GAME_TYPE_PLAY);
    EXPECT_EQ(ud->getIntegerForKey(GameStatus::KEY_GAME_TYPE, -1), 1);
    EXPECT_TRUE(fs::exists(dir / "settings.txt"));
}
