/*
 * Checks the result screen's pure rules without a scene: circles for a score, which questions get
 * them, medals newly earned, the manga to choose from and the digit picture. Random values come in
 * as a callable, so the tests can use a seeded generator or fixed extremes. The tables list the
 * boundaries where a rule changes its answer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "game/result/GameResultGrading.h"
#include "game/result/GameResultNumber.h"

using game::GameDefine;
using game::GameResultGrading;

namespace {

// Counts the marks themselves, so that correctCount can be checked against what would really be
// drawn.
int circles(const GameResultGrading::S_ANSWER& a) {
    return static_cast<int>(
        std::count(std::begin(a.marks), std::end(a.marks), GameResultGrading::MARK_CORRECT));
}

TEST(ResultGrading, PaperHasFloorOfScoreOverTenCirclesAndAtLeastOneForAnyPoint) {
    struct Case {
        int score;
        int expected;
    };
    // Ten points make one circle and the rest is dropped: 46 gives 4 and 59 gives 5. Scores 1 to 9
    // are lifted to one circle, and scores outside 0 to 100 are held to 0 and 10.
    const Case cases[] = {{0, 0},  {1, 1},  {5, 1},    {9, 1},  {10, 1},  {46, 4},
                          {59, 5}, {99, 9}, {100, 10}, {-3, 0}, {140, 10}};
    // The fixed seed makes each run draw the same values, so a failure can be repeated.
    std::mt19937 gen(7);
    std::uniform_real_distribution<double> dist(0.0, 1.0);
    for (const Case& c : cases) {
        GameResultGrading::S_ANSWER answer;
        GameResultGrading::calcAnswer(c.score, answer, [&] { return dist(gen); });
        EXPECT_EQ(answer.correctCount, c.expected) << c.score;
        EXPECT_EQ(circles(answer), c.expected) << c.score;
        for (int mark : answer.marks) {
            EXPECT_TRUE(mark == GameResultGrading::MARK_CORRECT ||
                        mark == GameResultGrading::MARK_WRONG);
        }
    }
}

TEST(ResultGrading, CirclesLandOnTheQuestionsTheRandomValuesPick) {
    // r = 0 always takes the first open question, r just below 1 the last.
    GameResultGrading::S_ANSWER low;
    GameResultGrading::calcAnswer(30, low, [] { return 0.0; });
    // Thirty points give three circles. Each 0.0 takes the first question still open, so they fall
    // on indexes 0, 1 and 2; here 0 stands for a circle and 1 for a cross.
    const int lowMarks[] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_TRUE(std::equal(std::begin(low.marks), std::end(low.marks), std::begin(lowMarks)));

    GameResultGrading::S_ANSWER high;
    GameResultGrading::calcAnswer(20, high, [] { return 0.999999; });
    EXPECT_EQ(high.marks[9], GameResultGrading::MARK_CORRECT);
    EXPECT_EQ(high.marks[8], GameResultGrading::MARK_CORRECT);
    EXPECT_EQ(circles(high), 2);

    // A generator that strays to 1.0 still marks a real question.
    GameResultGrading::S_ANSWER edge;
    GameResultGrading::calcAnswer(10, edge, [] { return 1.0; });
    EXPECT_EQ(edge.marks[9], GameResultGrading::MARK_CORRECT);
}

TEST(ResultGrading, MedalsForEveryGradeReachedForTheFirstTime) {
    using V = std::vector<int>;
    const auto P = GameDefine::GAME_TYPE_PLAY;
    const auto T = GameDefine::GAME_TYPE_TAP;
    struct Case {
        GameDefine::GAME_TYPE type;
        int previous;
        int state;
        V levels;
    };
    // In play mode a state above 1 earns level state - 1, and a jump earns each level passed: from
    // 2 to 4 gives 2 and 3. In tap mode any improvement gives the single level 0, however large
    // the jump.
    const Case cases[] = {
        {P, 2, 4, V{2, 3}},     // silver and gold
        {P, 4, 4, V{}},         // nothing new
        {P, 0, 1, V{}},         // played but not cleared
        {P, 0, 2, V{1}},        // bronze
        {P, 0, 4, V{1, 2, 3}},  // a perfect first play
        {P, 3, 2, V{}},         // worse than before
        {T, 0, 1, V{0}},        // the first tap-mode play: rainbow
        {T, 1, 1, V{}},         // a second one
        {T, 1, 3, V{0}},        // a better tap-mode play: one rainbow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameResultGrading::medalLevels(c.type, c.previous, c.state), c.levels)
            << c.type << " " << c.previous << " -> " << c.state;
        EXPECT_EQ(GameResultGrading::calcMedal(c.type, c.previous, c.state), !c.levels.empty());
    }
    EXPECT_STREQ(GameResultGrading::medalFileName(0), "medal_rainbow.png");
    EXPECT_STREQ(GameResultGrading::medalFileName(3), "medal_gold.png");
    // Level 3 is the highest with a picture; past it the name is empty rather than null.
    EXPECT_STREQ(GameResultGrading::medalFileName(4), "");
}

TEST(ResultGrading, MangaByGradeAndFullMarks) {
    using V = std::vector<int>;
    EXPECT_EQ(GameResultGrading::mangaCandidates(100, 4), V{4});
    EXPECT_EQ(GameResultGrading::mangaCandidates(99, 4), V{3});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments. Grade 3 offers three manga, while grade 4 needs the full 100 points to get number
    // 4 and otherwise falls to 3.
    EXPECT_EQ(GameResultGrading::mangaCandidates(70, 3), (V{5, 6, 7}));
    EXPECT_EQ(GameResultGrading::mangaCandidates(40, 2), V{2});
    EXPECT_EQ(GameResultGrading::mangaCandidates(0, 0), V{1});
    EXPECT_EQ(GameResultGrading::mangaCandidates(10, 1), V{1});
}

TEST(ResultGrading, NumberPictureIsTheLastDigit) {
    EXPECT_EQ(game::GameResultNumber::getFilename(0), "result_0.png");
    EXPECT_EQ(game::GameResultNumber::getFilename(47), "result_7.png");
    EXPECT_EQ(game::GameResultNumber::getFilename(100), "result_0.png");
    // The sign is dropped, so a negative number still names one of the ten digit pictures.
    EXPECT_EQ(game::GameResultNumber::getFilename(-5), "result_5.png");
}

}  // namespace
