#include <gtest/gtest.h>

#include <string>

#include "game/chart/GameMusicData.h"

using game::GameDefine;
using game::GameMusicData;
using D = GameDefine;

TEST(ParseNote, Notation) {
    struct Case {
        const char* text;
        bool made;
        int side, sound, number;
        bool special;
    } cases[] = {
        {"pC4", true, 1, 1, 4, false},
        {"cC4", true, 0, 1, 4, false},
        {"C4", true, 0, 1, 4, false},
        {"cE-3", true, 0, 6, 3, false},
        {"pR2", true, 1, 0, 2, false},
        {"pG+5S", true, 1, 12, 5, true},
        {"pSG+5", true, 1, 12, 5, true},  // special stays set for the next token
        {"pC-4", true, 1, 0, 4, false},   // accidentals are arithmetic: C-1 is the rhythm value
        {"CE4", true, 0, 7, 4, false},    // a later letter replaces the earlier one
        {"B+2", true, 0, 18, 2, false},   // kept as written, beyond the name table
        {"pS", true, 1, -1, 0, true},     // a token without a letter
        {"C4p", true, 0, 1, 4, false},    // "p" inside a token is ignored
        {"C12_3", true, 0, 1, 123, false},
        {"C4SpD5", true, 1, 4, 5, true},  // side letters after "S" are read again
        {"p", false, 1, -9, -9, false},
        {"pc4", false, 0, -9, -9, false},
        {"", false, 0, -9, -9, false},
        {"12+-_ ", false, 0, -9, -9, false},
    };
    for (const Case& c : cases) {
        D::PLAY_SIDE side = D::PLAY_SIDE_C;
        auto sound = static_cast<D::SOUND_TYPE>(-9);
        int number = -9;
        bool special = false;
        EXPECT_EQ(GameMusicData::parseNote(c.text, side, sound, number, special), c.made) << c.text;
        EXPECT_EQ(side, c.side) << c.text;
        EXPECT_EQ(sound, c.sound) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
        EXPECT_EQ(special, c.special) << c.text;
    }
}

TEST(ParseNote, LongDigitRunsWrapInsteadOfOverflowing) {
    D::PLAY_SIDE side = D::PLAY_SIDE_C;
    D::SOUND_TYPE sound;
    int number;
    bool special = false;
    EXPECT_TRUE(GameMusicData::parseNote("C" + std::string(200, '9') + std::string(300, '+'), side,
                                         sound, number, special));
    EXPECT_EQ(sound, 301);
}

namespace {
const char* kBpm = R"("bpm":[{"bpm":120,"distance":0,"time":0}])";

std::unique_ptr<GameMusicData> load(const std::string& body) {
    return GameMusicData::loadMusicDataFromJsonText(5, "{" + body + "}");
}
std::string row(const std::string& extra, int level = 1) {
    return R"({"level":)" + std::to_string(level) +
           R"(,"distance":480,"time":1.0,"line":0,"pitch":3)" + extra + "}";
}
}  // namespace

TEST(ChartJson, InvalidDocumentsYieldNull) {
    const std::string good = std::string(kBpm) + R"(,"score":[)" + row("") + "]";
    ASSERT_NE(load(good), nullptr);
    const std::string cases[] = {
        std::string(kBpm) + R"(,"score":[])",
        std::string(kBpm),
        R"("bpm":[],"score":[)" + row("") + "]",
        R"("bpm":[{"bpm":120,"time":0}],"score":[)" + row("") + "]",
        R"("bpm":[{"bpm":"120","distance":0,"time":0}],"score":[)" + row("") + "]",
        std::string(kBpm) + R"(,"score":[)" + row("", 4) + "]",
        std::string(kBpm) + R"(,"score":[)" + row("", -1) + "]",
        std::string(kBpm) + R"(,"score":[)" + row("") + ",3]",
        std::string(kBpm) + R"(,"score":[{"level":1,"distance":480,"time":1,"pitch":3}])",
        std::string(kBpm) +
            R"(,"score":[{"level":1,"distance":480,"time":1,"line":true,"pitch":3}])",
        std::string(kBpm) + R"(,"music":{},"score":[)" + row("") + "]",
        std::string(kBpm) + R"(,"master_score":[{"level":1,"duration":3}],"score":[)" + row("") +
            "]",
        std::string(kBpm) +
            R"(,"master_score":[{"level":5,"duration":3,"start_time":0}],"score":[)" + row("") +
            "]",
        // Numbers picojson refuses (it throws) and numbers beyond int or float range.
        std::string(kBpm) + R"(,"score":[)" + row(R"(,"x":1e999)") + "]",
        R"("bpm":[{"bpm":120,"distance":3e9,"time":0}],"score":[)" + row("") + "]",
        R"("bpm":[{"bpm":1e300,"distance":0,"time":0}],"score":[)" + row("") + "]",
    };
    for (const std::string& body : cases) {
        EXPECT_EQ(load(body), nullptr) << body;
    }
    for (const char* text : {"", "[]", "3", "{", "{\"bpm\":[", "\xff\xfe"}) {
        EXPECT_EQ(GameMusicData::loadMusicDataFromJsonText(5, text), nullptr) << text;
    }
    EXPECT_EQ(GameMusicData::loadMusicDataFromJson(5, ""), nullptr);
    EXPECT_EQ(GameMusicData::loadMusicDataFromJson(5, "/nonexistent/chart.json"), nullptr);
}

// A tempo the game cannot play (it divides by it) and bytes the parser used to
// let through: each of these passed the chart tool and the game never reached
// the result screen, or read garbage.
TEST(ChartJson, UnplayableTempoAndMalformedBytesAreRefused) {
    const std::string score = std::string(R"(,"score":[)") + row("") + "]";
    auto withBpm = [&](const char* bpm) {
        return std::string(R"("bpm":[{"bpm":)") + bpm + R"(,"distance":0,"time":0}])" + score;
    };
    ASSERT_NE(load(withBpm("1")), nullptr);
    ASSERT_NE(load(withBpm("1000")), nullptr);
    for (const char* bpm : {"0", "-0", "-120", "1e-308", "1e-30", "0.5", "1000.5", "1e30"}) {
        EXPECT_EQ(load(withBpm(bpm)), nullptr) << bpm;
    }
    // A later tempo point is checked as strictly as the first.
    EXPECT_EQ(
        load(R"("bpm":[{"bpm":120,"distance":0,"time":0},{"bpm":0,"distance":960,"time":1}])" +
             score),
        nullptr);

    const std::string good = "{" + std::string(kBpm) + score + "}";
    ASSERT_NE(GameMusicData::loadMusicDataFromJsonText(5, good + " \n\t"), nullptr);
    for (const std::string& text : {
             good + "x", good + "{}", good + std::string(1, '\0'),
             "{" + std::string(kBpm) + ",\"title\":\"\xc3(\"" + score + "}",         // cut sequence
             "{" + std::string(kBpm) + ",\"title\":\"\xed\xa0\x80\"" + score + "}",  // surrogate
             "{" + std::string(kBpm) + ",\"title\":\"\xc0\xaf\"" + score + "}",      // overlong '/'
         }) {
        std::string reason;
        EXPECT_EQ(GameMusicData::loadMusicDataFromJsonText(5, text, &reason), nullptr) << text;
        EXPECT_FALSE(reason.empty());
    }
}

// picojson recurses once per level: without a depth limit this input would
// overflow the stack.
TEST(ChartJson, DeepNestingIsRefusedNotParsed) {
    const std::string deep = "{\"a\":" + std::string(100000, '[') + std::string(100000, ']') + "," +
                             std::string(kBpm) + R"(,"score":[)" + row("") + "]}";
    EXPECT_EQ(GameMusicData::loadMusicDataFromJsonText(5, deep), nullptr);
    // Brackets inside strings do not count.
    const std::string quoted =
        std::string(R"("t":"[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[)") +
        R"([[[[[[[[[[[[[[[[[[[[[[[[\"[[[[[[",)" + kBpm + R"(,"score":[)" + row("") + "]";
    EXPECT_NE(load(quoted), nullptr);
}

TEST(ChartJson, ConversionRules) {
    auto song = load(std::string(kBpm) + R"(,"master_score":[)" +
                     R"({"level":1,"duration":30.5,"start_time":0.25},)" +
                     R"({"level":3,"duration":40,"start_time":1}],"score":[)" +
                     R"({"level":2,"distance":2.9,"time":1,"line":1,"pitch":7.8},)" +
                     row(R"(,"panel_2":"pC4","panel_1":"cD5","panel_3":5,"panel_4":"p")") + "]");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->version, 1);
    ASSERT_EQ(song->scores.size(), 4u);
    for (int level = 0; level < 4; ++level) {
        EXPECT_EQ(song->getScore(level)->musicId, 5);
        EXPECT_EQ(song->getScore(level)->level, level);
        EXPECT_EQ(song->getScore(level)->bpms.size(), 1u);  // each chart its own copy
    }
    EXPECT_NE(song->getScore(0)->bpms[0].get(), song->getScore(1)->bpms[0].get());
    // Level 1's timing also applies to the tap chart; level 2 keeps zeros.
    EXPECT_FLOAT_EQ(song->getScore(0)->musicDurationSeconds, 30.5f);
    EXPECT_FLOAT_EQ(song->getScore(0)->musicStartTimeSeconds, 0.25f);
    EXPECT_FLOAT_EQ(song->getScore(1)->musicDurationSeconds, 30.5f);
    EXPECT_FLOAT_EQ(song->getScore(2)->musicDurationSeconds, 0.f);
    EXPECT_FLOAT_EQ(song->getScore(3)->musicDurationSeconds, 40.f);

    // A line-only row: a line with truncated numbers and no notes.
    const auto* l2 = song->getScore(2);
    ASSERT_EQ(l2->lines.size(), 1u);
    EXPECT_EQ(l2->lines[0]->length, 2);
    EXPECT_EQ(l2->lines[0]->pitch, 7);
    EXPECT_TRUE(l2->notes.empty());

    // Panels are read in key order 1..16; non-strings and token-less texts are skipped.
    const auto* l1 = song->getScore(1);
    ASSERT_EQ(l1->notes.size(), 2u);
    EXPECT_EQ(l1->notes[0]->place, 0);
    EXPECT_EQ(l1->notes[0]->side, D::PLAY_SIDE_C);
    EXPECT_EQ(l1->notes[0]->soundType, D::SOUND_TYPE_D);
    EXPECT_EQ(l1->notes[1]->place, 1);
    EXPECT_EQ(l1->notes[1]->side, D::PLAY_SIDE_P);
    EXPECT_EQ(l1->notes[1]->pitch, 3);
    EXPECT_FLOAT_EQ(l1->notes[1]->time, 1.0f);
    EXPECT_TRUE(l1->lines.empty());

    // A later level-0 element overrides what level 1 gave the tap chart.
    auto again = load(std::string(kBpm) + R"(,"music":{"version":7.9},"master_score":[)" +
                      R"({"level":1,"duration":30.5,"start_time":0.25},)" +
                      R"({"level":0,"duration":10,"start_time":2}],"score":[)" + row("") + "]");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->version, 7);
    EXPECT_FLOAT_EQ(again->getScore(0)->musicDurationSeconds, 10.f);
    EXPECT_FLOAT_EQ(again->getScore(1)->musicDurationSeconds, 30.5f);
}

TEST(ChartJson, LoadsTheFixtureFile) {
    auto song = GameMusicData::loadMusicDataFromJson(
        7, TAPBAND_SOURCE_DIR "/tests/fixtures/charts/small.json");
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->version, 3);
    const auto* s = song->getScore(1);
    ASSERT_EQ(s->notes.size(), 4u);
    // Same tick: the first row's panels in key order, then the later row.
    EXPECT_EQ(s->notes[0]->length, 480);
    EXPECT_EQ(s->notes[1]->place, 0);
    EXPECT_EQ(s->notes[2]->place, 2);
    EXPECT_EQ(s->notes[3]->place, 10);
    // Tempo points sorted by time.
    EXPECT_FLOAT_EQ(s->bpms[0]->bpm, 120.f);
    EXPECT_FLOAT_EQ(s->bpms[1]->beatsPerSecond, 1.5f);
    EXPECT_EQ(song->getScore(0)->notes.size(), 2u);
    EXPECT_TRUE(song->getScore(3)->notes.empty());
}
