/*
 * Checks the chart model: a score turns beats into seconds through its tempo points, sorts its
 * notes, derives the special and sound lists from them, and maps places of a four-column master
 * grid onto smaller grids. The derived lists are read after sortScore(), once the notes are in
 * their final order. The last test follows a score's ownership from the caller into a song and out
 * again.
 */
#include <gtest/gtest.h>

#include "game/chart/GameMusicData.h"
#include "game/chart/GameMusicDataScore.h"

using game::GameDefine;
using game::GameMusicData;
using game::GameMusicDataBpmEvent;
using game::GameMusicDataNote;
using game::GameMusicDataScore;
using D = GameDefine;

namespace {
// Length is a position in 1/480 beat, so 960 sits on beat 2. Time stays 0 in the notes made here,
// which leaves length as the sort key.
std::unique_ptr<GameMusicDataNote> note(int length, int place, bool special = false,
                                        D::SOUND_TYPE type = D::SOUND_TYPE_C, int number = 4) {
    return std::make_unique<GameMusicDataNote>(length, 0.f, 0, D::PLAY_SIDE_C, place, type, number,
                                               special);
}
}  // namespace

TEST(GameMusicDataScore, GetTimeUsesThePointInForce) {
    GameMusicDataScore score(1, D::GAME_DATA_LEVEL_2X2);
    EXPECT_EQ(score.getTime(3.f), 0.f);
    // 120 bpm from beat 1 (t = 1.0 s), 60 bpm from beat 5 (t = 3.0 s).
    score.pushBackBpm(std::make_unique<GameMusicDataBpmEvent>(120.f, 480, 1.0f));
    // 2400 / 480 is beat 5. The four beats since beat 1 last 0.5 s each at 120 bpm, so 1.0 + 4 *
    // 0.5 gives the 3.0 s passed here.
    score.pushBackBpm(std::make_unique<GameMusicDataBpmEvent>(60.f, 2400, 3.0f));
    struct Case {
        float beat, time;
    } cases[] = {
        {0.f, 0.5f},   // before the first point: extrapolated backwards from it
        {1.f, 1.0f},   // exactly on the first point
        {3.f, 2.0f},   // between
        {5.f, 3.0f},   // exactly on the second point uses it
        {6.5f, 4.5f},  // after the last
    };
    // Beat 6.5 lies 1.5 beats past the second point at 1 s per beat: 3.0 + 1.5 = 4.5.
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(score.getTime(c.beat), c.time) << c.beat;
    }
}

TEST(GameMusicDataScore, SortIsStableAndDerivesSpecialsAndSounds) {
    GameMusicDataScore score(1, D::GAME_DATA_LEVEL_4X4);
    score.pushBackNote(note(960, 1, true, D::SOUND_TYPE_E, 4));
    score.pushBackNote(note(480, 2, false, D::SOUND_TYPE_RHYTHM, 2));
    score.pushBackNote(note(960, 3, false, D::SOUND_TYPE_E, 4));
    score.pushBackNote(note(480, 4, true, D::SOUND_TYPE_RHYTHM, 2));
    score.pushBackNote(note(1440, 5, true, D::SOUND_TYPE_G, 5));  // last note: special, new sound
    score.sortScore();

    std::vector<int> places;
    for (const auto& n : score.notes) {
        places.push_back(n->place);
    }
    // Places tell notes of equal length apart: 2 was pushed before 4, and 1 before 3.
    EXPECT_EQ(places, (std::vector<int>{2, 4, 1, 3, 5}));

    ASSERT_EQ(score.specials.size(), 3u);
    EXPECT_EQ(score.specials[0]->length, 480);
    EXPECT_EQ(score.specials[1]->length, 960);
    EXPECT_EQ(score.specials[2]->length, 1440);
    EXPECT_EQ(score.getSpecial(1440)->count, 1);
    EXPECT_EQ(score.getSpecial(100), nullptr);
    // A length that already has an entry gets a higher count, not a second entry.
    score.addSpecialElement(960);
    EXPECT_EQ(score.getSpecial(960)->count, 2);

    // The five notes use three different type and number pairs, each listed once in order of first
    // use after sorting.
    ASSERT_EQ(score.useSounds.size(), 3u);
    EXPECT_TRUE(score.useSounds[0]->isEqual(D::SOUND_TYPE_RHYTHM, 2));
    EXPECT_TRUE(score.useSounds[1]->isEqual(D::SOUND_TYPE_E, 4));
    EXPECT_TRUE(score.useSounds[2]->isEqual(D::SOUND_TYPE_G, 5));
    ASSERT_EQ(score.rhythmSounds.size(), 1u);
    // rhythmSounds borrows a pointer to an entry that useSounds owns, so it must not outlive that
    // entry.
    EXPECT_EQ(score.rhythmSounds[0], score.useSounds[0].get());

    EXPECT_EQ(score.getNote(-1), nullptr);
    EXPECT_EQ(score.getNote(5), nullptr);
    EXPECT_EQ(score.getNote(4)->place, 5);
    EXPECT_EQ(score.getNoteCount(2), -1);
}

// Master places count four to a row. Level 2 keeps columns and rows 0 to 2, so 10 (row 2, column
// 2) becomes 2 * 3 + 2 = 8 and 3 is dropped. Level 1 keeps the even columns and rows, so 10
// becomes 3.
TEST(GameMusicDataScore, PlaceTranslationPerLevel) {
    struct Case {
        int level, master;
        bool kept;
        int place;
        D::PLAY_SIDE side;
    } cases[] = {
        {0, 0, true, 0, D::PLAY_SIDE_C},   {0, 1, false, 0, D::PLAY_SIDE_C},
        {1, 0, true, 0, D::PLAY_SIDE_C},   {1, 2, true, 1, D::PLAY_SIDE_C},
        {1, 8, true, 2, D::PLAY_SIDE_P},   {1, 10, true, 3, D::PLAY_SIDE_P},
        {1, 5, false, 0, D::PLAY_SIDE_C},  {2, 5, true, 4, D::PLAY_SIDE_P},
        {2, 6, true, 5, D::PLAY_SIDE_C},   {2, 4, true, 3, D::PLAY_SIDE_C},
        {2, 8, true, 6, D::PLAY_SIDE_P},   {2, 10, true, 8, D::PLAY_SIDE_P},
        {2, 3, false, 0, D::PLAY_SIDE_C},  {2, 12, false, 0, D::PLAY_SIDE_C},
        {3, 7, true, 7, D::PLAY_SIDE_C},   {3, 8, true, 8, D::PLAY_SIDE_P},
        {3, 15, true, 15, D::PLAY_SIDE_P}, {3, 16, false, 0, D::PLAY_SIDE_C},
        {9, 0, true, 0, D::PLAY_SIDE_C},   {9, 2, false, 0, D::PLAY_SIDE_C},
    };
    for (const Case& c : cases) {
        int place = c.master;
        ASSERT_EQ(GameMusicDataScore::checkNote(c.level, place), c.kept)
            << c.level << "/" << c.master;
        if (!c.kept) {
            continue;
        }
        EXPECT_EQ(place, c.place) << c.level << "/" << c.master;
        // Starts from the opposite side, so a checkPlace() that leaves its output alone fails
        // here.
        D::PLAY_SIDE side = c.side == D::PLAY_SIDE_C ? D::PLAY_SIDE_P : D::PLAY_SIDE_C;
        EXPECT_TRUE(GameMusicDataScore::checkPlace(c.level, place, side));
        EXPECT_EQ(side, c.side) << c.level << "/" << c.master;
    }
    D::PLAY_SIDE side = D::PLAY_SIDE_P;
    EXPECT_FALSE(GameMusicDataScore::checkPlace(1, 4, side));
    EXPECT_EQ(side, D::PLAY_SIDE_P);  // beyond the grid: untouched
}

TEST(GameMusicData, ScoreOwnership) {
    GameMusicData song(4);
    EXPECT_FALSE(song.isUse());
    auto a = std::make_unique<GameMusicDataScore>(4, D::GAME_DATA_LEVEL_2X2);
    GameMusicDataScore* first = a.get();
    // addScore() takes the pointer by reference and empties it only when it accepts the score.
    EXPECT_TRUE(song.addScore(1, a));
    EXPECT_EQ(a, nullptr);
    auto b = std::make_unique<GameMusicDataScore>(4, D::GAME_DATA_LEVEL_2X2);
    EXPECT_FALSE(song.addScore(1, b));
    EXPECT_NE(b, nullptr);  // rejected: still the caller's
    EXPECT_EQ(song.getScore(1), first);
    song.updateScore(1, std::move(b));
    EXPECT_NE(song.getScore(1), first);
    EXPECT_TRUE(song.isUse());
    song.deleteScore(1);
    EXPECT_FALSE(song.isUse());
    EXPECT_EQ(song.getScore(1), nullptr);
}
