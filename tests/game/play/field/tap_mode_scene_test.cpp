/*
 * Plays tap mode on grids of 1, 2, 3 and 5 columns and checks the sheet's judging, sounds, bonus
 * pad and tutorial hand. The tests share a chart with melody notes at 1 s and 2 s and one rhythm
 * sound. Each simulated frame sets the music time, delivers the taps to the game status and then
 * updates the sheet, which reads both. Music time decides which note sounds and when a result
 * ends, while the frame length passed to update moves the hand.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "draw/OffscreenTextureNode.h"
#include "engine/sprites/sprite.h"
#include "game/play/field/GameMusicSheet.h"
#include "game/play/field/GamePanel.h"
#include "tests/game/play/field/playfield_fixture.h"

using namespace engine;
using game::GameMusicSheet;
using game::GamePanel;
using D = game::GameDefine;

namespace {

class TapModeTest : public tapband_test::PlayfieldTest {
protected:
    // The tutorial flag and the chart are set before the sheet is created. A test that wants the
    // timing run sets its own flag before calling this.
    GameMusicSheet* start(int grid, bool tutorial = false) {
        gs->tutorial = tutorial;
        // Melody notes at beats 2 and 4 (1 s and 2 s); one rhythm sound before them.
        game::GameMusicDataScore* score =
            install(D::GAME_TYPE_TAP, D::GAME_DIFFICULTY_EASY, grid,
                    {{1.f, 0, D::PLAY_SIDE_C, 1, 4}, {2.f, 0, D::PLAY_SIDE_C, 3, 4}});
        // The chart already belongs to the chart manager; the rhythm sound is added through the
        // returned pointer before the sheet exists. Number 7 is the sample R7.mp3.
        score->addUseSoundData(D::SOUND_TYPE_RHYTHM, 7);
        touchFile("R7.mp3");
        GameMusicSheet* s = GameMusicSheet::create(0);
        EXPECT_NE(s, nullptr);
        s->setPosition(Vec2(kWidth / 2.f, kHeight / 2.f));
        scene->addChild(s);
        return s;
    }
    // Taps go in after the time is set and before the update, so they belong to this frame. Each
    // is pressed and released at once, which leaves no pad held for the next call.
    void frame(GameMusicSheet* s, float t, std::initializer_list<int> taps = {},
               float dt = 1.f / 60.f) {
        gs->setMusicTime(t);
        for (int pad : taps) {
            gs->onTap(pad);
            gs->offTap(pad);
        }
        s->update(dt);
    }
    // Tap mode picks the judgement at random, so tests accept the whole range from OK to
    // VERY_GOOD.
    static bool isResult(int type) {
        return type >= GamePanel::PANEL_TYPE_OK && type <= GamePanel::PANEL_TYPE_VERY_GOOD;
    }
};

// The pulse is a triangle two beats long: 15 on even beats, 11 on odd ones, one frame per quarter
// beat. Beat 1.75 is a quarter away from beat 2 and gives 14. Negative beats mirror this, and a
// beat that is not a number falls back to 15.
TEST_F(TapModeTest, IdlePulseFollowsTheBeat) {
    struct Case {
        float beat;
        int frame;
    } cases[] = {{0.f, 15}, {0.25f, 14},  {0.5f, 13}, {1.f, 11},  {1.75f, 14},
                 {2.f, 15}, {-0.25f, 14}, {-1.f, 11}, {-2.f, 15}, {NAN, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(GameMusicSheet::idleFrame(c.beat), c.frame) << c.beat;
    }
}

TEST_F(TapModeTest, OnePadTapsJudgeRandomlyAndPlayTheMelody) {
    GameMusicSheet* s = start(1, true);
    EXPECT_EQ(s->getPadCount(), 1);
    // A single pad has nothing to merge with, so no bonus node is made.
    EXPECT_EQ(s->getChildByTag(GameMusicSheet::TAG_BONUS_NODE), nullptr);
    ASSERT_NE(s->getHand(), nullptr);
    EXPECT_TRUE(s->getHand()->isVisible());
    EXPECT_EQ(s->getHand()->numberOfRunningActions(), 1u);  // the poke, not the circle

    frame(s, -0.5f, {0});  // before the first beat: taps do nothing
    EXPECT_FALSE(gs->getNote(0)->judged);
    EXPECT_TRUE(takeEffects().empty());
    EXPECT_EQ(s->getPanel(0)->getType(), GamePanel::PANEL_TYPE_NOTE);

    // At 0.5 s no melody note has been reached yet, so the tap falls back to the rhythm sound.
    frame(s, 0.5f, {0});  // before the first note: a rhythm sound
    EXPECT_TRUE(gs->getNote(0)->judged);
    EXPECT_TRUE(isResult(s->getPanel(0)->getType()));
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"R7.mp3"});
    EXPECT_EQ(gs->getNoteResultCount(0, D::NOTE_RESULT_VERY_GOOD) +
                  gs->getNoteResultCount(0, D::NOTE_RESULT_GOOD) +
                  gs->getNoteResultCount(0, D::NOTE_RESULT_OK),
              0);  // scores untouched

    // A tap plays the latest note already reached: note 0 at 1.5 s, and the second note, due at 2
    // s, from the tap at 2.2 s.
    frame(s, 1.5f, {0});
    EXPECT_EQ(s->getNoteCursor(), 0);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"I3_C4.mp3"});
    frame(s, 2.2f, {0});
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"I3_D-4.mp3"});

    step("The result shows for 0.53 s, then the pad idles again");
    // 0.265 s is half of the 0.53 s, which lands on frame 5. At 2.8 s the tap is 0.6 s old, so its
    // judgement has been cleared.
    frame(s, 2.2f + 0.265f);
    EXPECT_EQ(s->getPanel(0)->getFrame(), 5);
    frame(s, 2.8f);
    EXPECT_FALSE(gs->getNote(0)->judged);
    EXPECT_EQ(s->getPanel(0)->getType(), GamePanel::PANEL_TYPE_NOTE);
    EXPECT_FALSE(s->isBonusActive());
}

TEST_F(TapModeTest, TwentyFivePadsMergeIntoABonusPadWhileAllShowOneColour) {
    GameMusicSheet* s = start(5);
    ASSERT_EQ(s->getPadCount(), 25);
    auto* node =
        dynamic_cast<draw::OffscreenTextureNode*>(s->getChildByTag(GameMusicSheet::TAG_BONUS_NODE));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->getTexture()->getPixelFormat(), PixelFormat::RGBA4444);
    auto* shown = dynamic_cast<Sprite*>(s->getChildByTag(GameMusicSheet::TAG_BONUS_SPRITE));
    ASSERT_NE(shown, nullptr);

    step("Mixed colours: no bonus");
    for (int pad = 0; pad < 25; ++pad) {
        // Odd and even pads take different sides, so no bonus can start.
        gs->getNote(pad)->side = pad % 2;
    }
    frame(s, 0.5f);
    EXPECT_FALSE(s->isBonusActive());
    EXPECT_FALSE(shown->isVisible());
    // Empties the log, so the check after the merge sees only the sound of the merge itself.
    takeEffects();

    step("Rows from the top down take z from 5: pad 20 (top left) first");
    // The top row, pads 20 to 24, takes z 5 to 9 and the bottom row, pads 0 to 4, takes 25 to 29.
    // Pad 4 is therefore 5 + 4 x 5 + 4 = 29.
    EXPECT_EQ(s->getPanel(20)->getZOrder(), 5);
    EXPECT_EQ(s->getPanel(4)->getZOrder(), 29);

    for (int pad = 0; pad < 25; ++pad) {
        gs->getNote(pad)->side = 1;
    }
    frame(s, 0.6f);
    ASSERT_TRUE(s->isBonusActive());
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"se8840.mp3"});
    EXPECT_TRUE(node->isAutoDraw());
    EXPECT_TRUE(shown->isVisible());
    auto* big = dynamic_cast<GamePanel*>(node->getChildByTag(GameMusicSheet::TAG_BONUS_PAD));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getSide(), 1);
    EXPECT_EQ(big->getType(), GamePanel::PANEL_TYPE_NOTE);
    step("Pad 66, cell 72: the big pad spans (72 - 66) x 4 + 66 x 5 = 354 points");
    EXPECT_FLOAT_EQ(big->getContentSize().width, 354.f);
    // While the bonus shows, each single pad is lit but hidden, because the big pad stands in for
    // it.
    for (int pad = 0; pad < 25; ++pad) {
        EXPECT_TRUE(s->isPadLit(pad));
        EXPECT_FALSE(s->getPanel(pad)->isVisible());
    }

    step("Each tap brings its pad back and cuts its square out of the big pad");
    frame(s, 0.7f, {12});
    EXPECT_FALSE(s->isPadLit(12));
    EXPECT_TRUE(s->getPanel(12)->isVisible());
    // The offscreen node has one child per pad for the cutting. The child of a tapped pad is
    // switched on and its neighbour's stays off.
    EXPECT_TRUE(node->getChildByTag(GameMusicSheet::TAG_PAD + 12)->isVisible());
    EXPECT_FALSE(node->getChildByTag(GameMusicSheet::TAG_PAD + 13)->isVisible());
    EXPECT_TRUE(s->isBonusActive());

    // Pad 12 was tapped in the frame before, so these are the 24 still lit. Once none is left the
    // bonus ends, drawing into the texture stops and all pads return.
    std::initializer_list<int> rest = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                       13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    frame(s, 0.8f, rest);
    EXPECT_FALSE(s->isBonusActive());
    EXPECT_FALSE(node->isAutoDraw());
    EXPECT_FALSE(node->isVisible());
    EXPECT_FALSE(shown->isVisible());
    for (int pad = 0; pad < 25; ++pad) {
        EXPECT_TRUE(s->getPanel(pad)->isVisible());
    }
}

// Here the sheet plays by itself: when a note's time passes, every pad is judged, but the note
// sounds once and not once per pad.
TEST_F(TapModeTest, TimingSettingRunPlaysEachNoteOnEveryPad) {
    gs->timingSetting = true;
    GameMusicSheet* s = start(2);
    frame(s, 0.9f, {0});  // taps do nothing in this run
    EXPECT_FALSE(gs->getNote(0)->judged);
    EXPECT_TRUE(takeEffects().empty());
    // 1.01 s is just past the first note at 1 s. The next frame jumps to 2.5 s and must play the
    // second note alone.
    frame(s, 1.01f);
    EXPECT_EQ(s->getNoteCursor(), 0);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"I3_C4.mp3"});
    for (int pad = 0; pad < 4; ++pad) {
        EXPECT_TRUE(gs->getNote(pad)->judged) << pad;
        EXPECT_TRUE(isResult(s->getPanel(pad)->getType())) << pad;
    }
    frame(s, 2.5f);
    EXPECT_EQ(s->getNoteCursor(), 1);
    EXPECT_EQ(takeEffects(), std::vector<std::string>{"I3_D-4.mp3"});
    EXPECT_FALSE(s->isBonusActive());  // never in this run
}

TEST_F(TapModeTest, TutorialHandCirclesOnceASecond) {
    GameMusicSheet* s = start(3, true);
    Sprite* hand = s->getHand();
    ASSERT_NE(hand, nullptr);
    EXPECT_FLOAT_EQ(hand->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(hand->getRotation(), 90.f);
    // The hand's position is relative to the sheet, which is 384 points square, so its centre is
    // (192, 192) and not the window's centre.
    const Vec2 centre(192, 192);
    frame(s, -1.f);
    EXPECT_FALSE(hand->isVisible());
    EXPECT_EQ(hand->getPosition(), centre);
    step("0.5 s in steps of 0.1: radius 25, half a turn");
    // Each step adds 5 to the radius and a tenth of a turn, so five steps put the hand 25 points
    // to the left of the centre.
    for (int i = 1; i <= 5; ++i) {
        frame(s, 0.1f * static_cast<float>(i), {}, 0.1f);
    }
    EXPECT_TRUE(hand->isVisible());
    EXPECT_NEAR(hand->getPosition().x, centre.x - 25.f, 0.01f);
    EXPECT_NEAR(hand->getPosition().y, centre.y, 0.01f);
    step("Out to 0.8 x 192 = 153.6 (reached on the 26th step of 5), then 14 steps back in");
    // The music time stays at 1 s while the hand moves on, which shows that the frame length
    // drives it. From radius 25, 26 steps of 5 would reach 155, so the hand stops at 153.6 and
    // turns back.
    for (int i = 0; i < 40; ++i) {
        frame(s, 1.f, {}, 0.1f);
    }
    // Only the distance from the centre is checked: 153.6 - 70 = 83.6.
    EXPECT_NEAR((hand->getPosition() - centre).length(), 153.6f - 14 * 5.f, 0.01f);
}

}  // namespace
