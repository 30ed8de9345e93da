/*
 * Pins down the static helpers of GameDefine: conversion between beats and lengths, the names of
 * samples and score files, and the packing of two results into one number. The sample name helpers
 * write into the caller's string and report success by their return value, so one string serves
 * several calls.
 */
#include "game/chart/GameDefine.h"

#include <gtest/gtest.h>

#include <string>

#include "game/chart/GameMusicDataScore.h"

using game::GameDefine;
using game::GameMusicDataScore;

TEST(GameDefine, BeatAndLengthConversions) {
    EXPECT_FLOAT_EQ(GameDefine::getBeatFromLength(480), 1.0f);
    EXPECT_FLOAT_EQ(GameDefine::getBeatFromLength(240), 0.5f);
    // The constant is the single-precision 1/480, not a division.
    EXPECT_EQ(GameDefine::getBeatFromLength(1), 0.0020833334f);
    struct Case {
        float beat;
        int length;
    } cases[] = {{0.5f, 240},  {-0.5f, -240},  {1.0f, 480},
                 {0.0021f, 1}, {-0.0021f, -1}, {1e30f, INT32_MAX}};
    // 0.0021 * 480 = 1.008 gives 1, and the negative gives -1 where flooring would give -2. 1e30
    // is beyond the int range and is clamped to its maximum.
    for (const Case& c : cases) {
        EXPECT_EQ(GameDefine::getLengthFromBeat(c.beat), c.length) << c.beat;
    }
}

TEST(GameDefine, FileNames) {
    std::string s;
    EXPECT_TRUE(GameDefine::getBGMFileName(s, 12));
    EXPECT_EQ(s, "12.mp3");
    EXPECT_TRUE(GameDefine::getInstrumentFileName(s, 3, GameDefine::SOUND_TYPE_F_SHARP, 4));
    EXPECT_EQ(s, "I3_F+4.mp3");
    EXPECT_TRUE(GameDefine::getInstrumentFileName(s, 3, GameDefine::SOUND_TYPE_RHYTHM, 2));
    EXPECT_EQ(s, "R2.mp3");
    // Rhythm names leave the instrument out, so 99 and 3 yield the same file.
    EXPECT_TRUE(GameDefine::getInstrumentFileName(s, 99, GameDefine::SOUND_TYPE_RHYTHM, 2));
    EXPECT_EQ(s, "R2.mp3");
    EXPECT_TRUE(GameDefine::getInstrumentFileName(s, 1, GameDefine::SOUND_TYPE_B_FLAT, 0));
    EXPECT_EQ(s, "I1_B-0.mp3");
    EXPECT_EQ(GameMusicDataScore::getFilename(52, 3), "music_score_52_3.score");
}

// Notation arithmetic can leave the note-name table ("B+" is 18, a token
// without a letter is -1): such a sound names no sample instead of reading
// past the table.
TEST(GameDefine, SoundsOutsideTheTableNameNothing) {
    // Starts non-empty to prove that a failed call clears the string.
    std::string s = "old";
    for (int type : {-1, 18, 1000, INT32_MIN}) {
        EXPECT_FALSE(GameDefine::getInstrumentFileName(s, 3, type, 4)) << type;
        EXPECT_TRUE(s.empty());
        EXPECT_STREQ(GameDefine::getNoteTypeString(type), "");
    }
    EXPECT_STREQ(GameDefine::getNoteTypeString(0), "Instrument");
    EXPECT_STREQ(GameDefine::getNoteTypeString(6), "E-");
    EXPECT_STREQ(GameDefine::getNoteTypeString(17), "B");
}

TEST(GameDefine, ResultValueEncoding) {
    EXPECT_EQ(GameDefine::getGameResultValue(1, 3), 13);
    EXPECT_EQ(GameDefine::getGameResultValue(0, 4), 4);
    // The last digit is the play result, while the tap result is reduced to 0 or 1. So 23 decodes
    // like 13 and would not encode back to itself.
    struct Case {
        int value, tap, play;
    } cases[] = {{23, 1, 3}, {13, 1, 3}, {7, 0, 7}, {19, 1, 9}, {20, 1, 0}, {44, 1, 4}, {0, 0, 0}};
    for (const Case& c : cases) {
        // The -9 shows that both outputs are written, even for value 0.
        int tap = -9, play = -9;
        GameDefine::getGameResultTypeFromServerValue(c.value, tap, play);
        EXPECT_EQ(tap, c.tap) << c.value;
        EXPECT_EQ(play, c.play) << c.value;
    }
}

TEST(GameDefine, FixedEnumerationValues) {
    EXPECT_EQ(GameDefine::PLAY_SIDE_P, 1);
    EXPECT_EQ(GameDefine::NOTE_RESULT_MISS, 3);
    EXPECT_EQ(GameDefine::NOTE_RESULT_NONE, 5);
    EXPECT_EQ(GameDefine::GAME_RESULT_PURFECT, 4);
    EXPECT_EQ(GameDefine::GAME_DATA_LEVEL_4X4, 3);
}
