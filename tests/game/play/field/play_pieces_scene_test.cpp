/*
 * Builds each play-field piece on its own and compares it with exact numbers: panels, the combo
 * counter, the ready-go layer, the scrolling background and the beat character. A test first puts
 * the pictures it needs into the sprite-frame cache, installs a chart if the piece depends on
 * music, creates the piece, then drives it by direct calls or by stepping frames. Time reaches the
 * pieces in two ways: the music time or beat flag set on the shared game status, and the frames
 * run by step and steps. The effect log is drained on each read, so where a read happens decides
 * which sounds it covers.
 */
#include <gtest/gtest.h>

#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/play/field/ComboNumberLayer.h"
#include "game/play/field/GameBackground.h"
#include "game/play/field/GameBeatSprite.h"
#include "game/play/field/GamePanel.h"
#include "game/play/field/GameReadyGoLayer.h"
#include "tests/game/play/field/playfield_fixture.h"
#include "util/PreinSound.h"

using namespace engine;
using game::ComboNumberLayer;
using game::GameBackground;
using game::GameBeatSprite;
using game::GamePanel;
using game::GameReadyGoLayer;
using D = game::GameDefine;

namespace {

using PlayPiecesTest = tapband_test::PlayfieldTest;

// For 1 to 5 and 10 the scale is 4.125 / n, so a row of n pads fills 330 points: with 4, a picture
// of 80 x 1.03125 is 82.5 wide and four of them make 330. The other counts tried, 0 and 11 among
// them, get 1.1.
TEST_F(PlayPiecesTest, PanelSizesAndImageNames) {
    struct Scale {
        int n;
        float scale;
    } scales[] = {{1, 4.125f}, {2, 2.0625f}, {3, 1.375f},   {4, 1.03125f}, {5, 0.825f},
                  {6, 1.1f},   {9, 1.1f},    {10, 0.4125f}, {0, 1.1f},     {11, 1.1f}};
    for (const Scale& s : scales) {
        EXPECT_FLOAT_EQ(GamePanel::getScaleByTapNum(s.n), s.scale) << s.n;
    }
    // Frame arguments count from 0 and file names from 1, so frame 16 becomes 17. Side 1 gives the
    // letter P and side 0 the letter C; the last flag appends _B.
    EXPECT_EQ(GamePanel::panelImageName(3, 1, GamePanel::PANEL_TYPE_NOTE, 16, false),
              "panel_3_P_17.png");
    EXPECT_EQ(GamePanel::panelImageName(3, 0, GamePanel::PANEL_TYPE_VERY_GOOD, 4, false),
              "panel_3_C_VGOOD_5.png");
    EXPECT_EQ(GamePanel::panelImageName(0, 0, GamePanel::PANEL_TYPE_NOTE, 0, true),
              "panel_0_C_1_B.png");

    // Without a size the panel scales itself by the grid in the game status, so the column count
    // has to be set before create. An explicit size wins over the grid: 40 / 80 gives 0.5 although
    // the grid is still 4.
    gs->gridColumns = 4;
    GamePanel* p = GamePanel::create(2);
    EXPECT_FLOAT_EQ(p->getBaseScale(), 1.03125f);
    EXPECT_EQ(p->getContentSize(), Size(82.5f, 82.5f));
    GamePanel* q = GamePanel::create(2, 40.f);
    EXPECT_FLOAT_EQ(q->getBaseScale(), 0.5f);
}

// The order of the calls matters here, because updateView compares its arguments with those of the
// call before and each block starts from the state the last one left.
TEST_F(PlayPiecesTest, PanelShowsFramesOnlyWhenSomethingChanged) {
    gs->setGameType(D::GAME_TYPE_PLAY);
    gs->gridColumns = 2;
    addFrame("panel_1_C_17.png");
    addFrame("panel_1_P_3.png");
    addFrame("panel_1_C_GOOD_4.png");
    addFrame("panel_result_GOOD.png", 60, 30);
    GamePanel* p = GamePanel::create(1);
    Sprite* pad = p->getPanelSprite();
    EXPECT_EQ(p->getChildByTag(GamePanel::TAG_PANEL), pad);
    EXPECT_FALSE(pad->isVisible());

    p->updateView(GamePanel::PANEL_TYPE_NOTE, 0, 16, false);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_EQ(p->getImageName(), "panel_1_C_17.png");
    EXPECT_FLOAT_EQ(pad->getScaleX(), 2.0625f);

    step("The same arguments again load nothing: a frame gone from the cache is not noticed");
    // The picture is taken out of the cache so that a second lookup would fail and hide the pad.
    // The pad staying visible proves that the repeated call returned early.
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("panel_1_C_17.png");
    p->updateView(GamePanel::PANEL_TYPE_NOTE, 0, 16, false);
    EXPECT_TRUE(pad->isVisible());
    step("A missing picture hides the pad");
    p->updateView(GamePanel::PANEL_TYPE_NOTE, 0, 15, false);
    EXPECT_FALSE(pad->isVisible());

    step("Out-of-range frames are rejected and change nothing");
    // The last argument turns the pad by 180 degrees, and the later call with false has to turn it
    // back to 0. Frame 2 on side 1 picks panel_1_P_3.png.
    p->updateView(GamePanel::PANEL_TYPE_NOTE, 1, 2, true);
    EXPECT_TRUE(pad->isVisible());
    EXPECT_FLOAT_EQ(pad->getRotation(), 180.f);
    // Both calls ask for a frame past the end of their animation, 25 for a note and 10 for a
    // result. The frame and the name stay those of the last accepted call.
    p->updateView(GamePanel::PANEL_TYPE_NOTE, 1, 25, false);
    p->updateView(GamePanel::PANEL_TYPE_GOOD, 0, 10, false);
    EXPECT_EQ(p->getFrame(), 2);
    EXPECT_EQ(p->getImageName(), "panel_1_P_3.png");

    step("Result frames fade the badge in and out");
    p->updateView(GamePanel::PANEL_TYPE_GOOD, 0, 3, false);
    EXPECT_FLOAT_EQ(pad->getRotation(), 0.f);
    EXPECT_TRUE(p->getBadgeSprite()->isVisible());
    // Badge opacity depends on the result frame: frame 3 is about half opaque, while frame 0 hides
    // the badge altogether.
    EXPECT_EQ(p->getBadgeSprite()->getOpacity(), 128);
    EXPECT_EQ(p->getBadgeSprite()->getContentSize(), Size(60, 30));
    p->updateView(GamePanel::PANEL_TYPE_GOOD, 0, 0, false);
    EXPECT_FALSE(p->getBadgeSprite()->isVisible());
    // Type NONE with -1 for side and frame clears the panel: pad and badge both disappear.
    p->updateView(GamePanel::PANEL_TYPE_NONE, -1, -1, false);
    EXPECT_FALSE(pad->isVisible());
    EXPECT_FALSE(p->getBadgeSprite()->isVisible());

    step("Tap-mode back sheets: \"_B\" pictures drawn at a smaller scale, no badge");
    gs->setGameType(D::GAME_TYPE_TAP);
    gs->hasBackPanels = true;
    // The back sheet picture is 150 wide instead of 80, a ratio of 1.875. Dividing the scale by
    // that ratio keeps the pad's size on screen: 150 x 1.1 and 80 x 2.0625 are both 165.
    addFrame("panel_1_C_12_B.png", 150, 150);
    addFrame("panel_1_C_VGOOD_2.png");
    addFrame("panel_result_VGOOD.png");
    p->updateView(GamePanel::PANEL_TYPE_NOTE, 0, 11, false);
    EXPECT_EQ(p->getImageName(), "panel_1_C_12_B.png");
    EXPECT_FLOAT_EQ(pad->getScaleX(), 2.0625f / 1.875f);
    // Result pictures keep their plain name even with back sheets on. The badge picture is in the
    // cache, so the hidden badge comes from the game type and not from a failed lookup.
    p->updateView(GamePanel::PANEL_TYPE_VERY_GOOD, 0, 1, false);
    EXPECT_EQ(p->getImageName(), "panel_1_C_VGOOD_2.png");
    EXPECT_FALSE(p->getBadgeSprite()->isVisible());
}

TEST_F(PlayPiecesTest, ComboCounterDigits) {
    for (int d = 0; d < 10; ++d) {
        addFrame("number_w_" + std::to_string(d) + ".png", 40, 52);
    }
    ComboNumberLayer* c = ComboNumberLayer::create();
    scene->addChild(c);
    c->setTint(Color3B(25, 210, 255));
    // Zero hides the whole layer rather than showing a single 0.
    c->setNumber(0, false, 1.f);
    EXPECT_FALSE(c->isVisible());

    c->setNumber(71, true, 1.f);
    EXPECT_TRUE(c->isVisible());
    // Digits are indexed from the right, so index 0 holds the 1 of 71 and index 1 the 7.
    Sprite* ones = c->getDigit(0);
    Sprite* tens = c->getDigit(1);
    EXPECT_EQ(c->getChildByTag(2), ones);
    EXPECT_TRUE(ones->isVisible());
    EXPECT_TRUE(tens->isVisible());
    EXPECT_FALSE(c->getDigit(2)->isVisible());
    EXPECT_FLOAT_EQ(ones->getScale(), 5.f);
    EXPECT_EQ(ones->getColor(), Color3B(25, 210, 255));
    EXPECT_EQ(ones->getOpacity(), 127);
    step("A 1 takes 0.75 of its width: widths 150 (ones) and 200 (tens), centred");
    // A picture 40 wide at scale 5 takes 200 points, and the 1 takes 150. The total of 350 runs
    // from -175 to 175, which puts the ones at 175 - 75 = 100 and the tens at -175 + 100 = -75.
    EXPECT_FLOAT_EQ(ones->getPositionX(), 100.f);
    EXPECT_FLOAT_EQ(tens->getPositionX(), -75.f);
    step("The highest digit hops first; everything fades after the hold");
    // A step of no length comes before the timed one, so the 0.1 s below are counted from the
    // start of the hop.
    step(0.f);
    step(0.1);
    EXPECT_NEAR(tens->getPositionY(), 20.f, 0.01f);
    EXPECT_NEAR(ones->getPositionY(), 0.f, 0.01f);
    steps(120);
    EXPECT_EQ(ones->getOpacity(), 0);
    EXPECT_EQ(tens->getOpacity(), 0);

    // With the flag off the digits are smaller, scale 4 instead of 5, and no action runs on them.
    // Actions left from the animated 71 must be gone too.
    c->setNumber(100, false, 1.f);
    EXPECT_FLOAT_EQ(c->getDigit(0)->getScale(), 4.f);
    EXPECT_TRUE(c->getDigit(2)->isVisible());
    EXPECT_EQ(c->getDigit(0)->numberOfRunningActions(), 0u);
    // Going from three digits to one has to hide the two that are no longer used, since the same
    // sprites serve every number.
    c->setNumber(5, false, 1.f);
    EXPECT_FALSE(c->getDigit(1)->isVisible());
    EXPECT_FALSE(c->getDigit(2)->isVisible());
}

TEST_F(PlayPiecesTest, ReadyGoAt120Bpm) {
    addFrame("start_yoi1.png", 100, 50);
    addFrame("start_don1.png", 120, 60);
    addFrame("start_don_balloon.png", 140, 40);
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, {{2.f, 0}});
    gs->readyGoVariant = 0;
    GameReadyGoLayer* l = GameReadyGoLayer::create();
    ASSERT_NE(l, nullptr);
    scene->addChild(l);
    struct Case {
        float t;
        bool layer, ready, go;
        float goScale;
        int goOpacity;
    } cases[] = {
        {-2.4f, false, false, false, 1.f, 255}, {-2.29f, true, true, false, 1.f, 255},
        {-1.45f, true, true, false, 1.f, 255},  {-1.2f, false, false, false, 1.f, 255},
        {-0.9f, true, false, true, 1.f, 255},   {-0.5f, true, false, true, 1.f, 255},
        {-0.2f, true, false, true, 1.5f, 127},  {0.05f, false, false, false, 1.f, 255},
    };
    int sounds = 0;
    // The cases run forward in time on one layer, because the played flag carries over from one to
    // the next. Between -1.45 and -1.2 the ready part ends, and the layer stays hidden until go
    // begins.
    for (const Case& c : cases) {
        gs->setMusicTime(c.t);
        l->update();
        // Draining the log in every case counts each effect once. A total of 1 after the loop
        // therefore means that the later updates did not start the cue again.
        for (const std::string& e : takeEffects()) {
            sounds += e == "se8821.mp3";
        }
        EXPECT_EQ(l->isVisible(), c.layer) << c.t;
        if (c.layer) {
            EXPECT_EQ(l->getReady()->isVisible(), c.ready) << c.t;
            EXPECT_EQ(l->getGo()->isVisible(), c.go) << c.t;
        }
        if (c.go && c.layer) {
            EXPECT_NEAR(l->getGo()->getScale(), c.goScale, 0.01f) << c.t;
            EXPECT_NEAR(l->getGo()->getOpacity(), c.goOpacity, 1) << c.t;
            // The balloon sits 40 points above the window centre (192, 288) and stays there while
            // the go picture grows to 1.5.
            EXPECT_EQ(l->getBalloon()->getPosition(), Vec2(192, 288 + 20 + 20)) << c.t;
        }
        EXPECT_EQ(l->isReadySoundPlayed(), c.t > -2.3f) << c.t;
    }
    EXPECT_EQ(sounds, 1);
    step("The ready picture crosses from just outside the right edge to just outside the left");
    // The argument is the share of the crossing already done, and the movement is linear: from 444
    // to -60 the midpoint is (444 - 60) / 2 = 192.
    l->showReady(0.f);
    EXPECT_FLOAT_EQ(l->getReady()->getPositionX(), 384.f + 60.f);
    l->showReady(0.5f);
    EXPECT_FLOAT_EQ(l->getReady()->getPositionX(), 192.f);
    l->showReady(1.f);
    EXPECT_FLOAT_EQ(l->getReady()->getPositionX(), -60.f);
}

TEST_F(PlayPiecesTest, BackgroundScrollsWithTheTempo) {
    EXPECT_EQ(GameBackground::create("no_such_background.png"), nullptr);
    addFrame("bg_test.png", 384, 200);
    // The chart supplies the 120 bpm that the scroll speed is worked out from.
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, {{2.f, 0}});
    GameBackground* bg = GameBackground::create("bg_test.png");
    ASSERT_NE(bg, nullptr);
    bg->moveAnimation(0.5f);
    scene->addChild(bg);
    Node* c = bg->getChildByTag(GameBackground::TAG_CONTAINER);
    ASSERT_NE(c, nullptr);
    EXPECT_GE(c->getChildrenCount(), 5u);  // 576 / 200 -> 3 copies each way plus the middle
    step(0.f);
    steps(60);
    EXPECT_NEAR(c->getPositionY(), 30.f, 0.1f);  // 120 bpm x 0.5 x 0.5 per second
    steps(360);                                  // 7 s: 210 points, wrapped once by the tile height
    EXPECT_NEAR(c->getPositionY(), 10.f, 0.2f);
    // While paused the offset must hold: another 60 running frames would have added 30 points.
    gs->paused = true;
    steps(60);
    EXPECT_NEAR(c->getPositionY(), 10.f, 0.2f);
}

TEST_F(PlayPiecesTest, BeatCharacterDancesJumpsAndActs) {
    const std::vector<std::string> beat = {"chara_1.png", "chara_2.png", "chara_3.png",
                                           "chara_4.png"};
    const std::vector<std::string> act = {"act_1.png", "act_2.png", "act_3.png", "act_4.png"};
    for (const auto& n : beat) {
        addFrame(n, 48, 48);
    }
    for (const auto& n : act) {
        addFrame(n, 48, 48);
    }
    install(D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, 2, {{2.f, 0}});
    // The two characters differ in what a touch can do: the jumper has a voice and no action
    // frames, the actor has action frames and -1 for no voice.
    GameBeatSprite* jumper = GameBeatSprite::create(
        0, beat, {}, preinstall::PreinSound::SE_VOICE_JUMP, Size(60, 60), Color3B::WHITE);
    GameBeatSprite* actor = GameBeatSprite::create(1, beat, act, -1, Size(60, 60), Color3B::WHITE);
    ASSERT_NE(jumper, nullptr);
    jumper->setPosition(Vec2(100, 100));
    actor->setPosition(Vec2(300, 100));
    scene->addChild(jumper);
    scene->addChild(actor);

    // The beat flag on the game status is what advances the dance: one update with it set moves
    // one frame on, and an update with it cleared leaves index 1 in place.
    gs->setMusicUpdateBeat(true);
    jumper->update();
    EXPECT_EQ(jumper->getShownName(), "chara_2.png");
    gs->setMusicUpdateBeat(false);
    jumper->update();
    EXPECT_EQ(jumper->getFrameIndex(), 1);

    step("A touch inside the box makes it jump (with its voice); it dances on after 0.2 s");
    step();
    touchDown(1, Vec2(110, 90));
    touchUp(1, Vec2(110, 90));
    EXPECT_TRUE(jumper->isBusy());
    const auto voices = takeEffects();
    ASSERT_EQ(voices.size(), 1u);
    // The voice has two sample files and either may be picked, so both names are accepted.
    EXPECT_TRUE(voices[0] == "se8804.mp3" || voices[0] == "se8804_2.mp3");
    gs->setMusicUpdateBeat(true);
    jumper->update();
    EXPECT_EQ(jumper->getFrameIndex(), 1);  // busy: no step
    // 15 frames are 0.25 s, just past the 0.2 s of the jump, so the image has to be back on the
    // ground.
    steps(15);
    EXPECT_FALSE(jumper->isBusy());
    EXPECT_NEAR(jumper->getImage()->getPositionY(), 0.f, 0.01f);
    touchDown(2, Vec2(10, 10));  // outside both boxes
    EXPECT_FALSE(jumper->isBusy());

    step("Action frames at 0.1 s each, then back to its beat frame");
    actor->onTapForAction(true);
    EXPECT_TRUE(actor->isBusy());
    step(0.f);
    // Four action frames take 0.4 s and 30 steps cover 0.5 s. The actor was never updated on a
    // beat, so it falls back to its first beat picture.
    steps(30);
    EXPECT_FALSE(actor->isBusy());
    EXPECT_EQ(actor->getShownName(), "chara_1.png");
    step("In fever a touch only asks the band to show the character");
    gs->feverReached = true;
    // Index 1 is the first argument the actor was created with. The flag is cleared beforehand so
    // that the touch is seen to set it.
    gs->feverCharacterShown[1] = false;
    actor->onTapForAction(true);
    EXPECT_FALSE(actor->isBusy());
    EXPECT_TRUE(gs->feverCharacterShown[1]);

    step("The fever dance drives frames, squash and lift directly");
    // The picture follows amount x 4 rounded down, and 1 stays on the last one. The lift rises
    // evenly to 25 at 0.45 and is back at 0 by 0.9, so 0.3 gives 25 x 0.3 / 0.45 = 16.667. The
    // squash appears around the landing: half of it at 0.85, all of it at 0.9, none at 1.
    struct Case {
        float amount;
        std::string frame;
        float sx, sy, y;
    } cases[] = {{0.f, "act_1.png", 1.f, 1.f, 0.f},    {0.3f, "act_2.png", 1.f, 1.f, 16.667f},
                 {0.45f, "act_2.png", 1.f, 1.f, 25.f}, {0.85f, "act_4.png", 1.1f, 0.9f, 2.778f},
                 {0.9f, "act_4.png", 1.2f, 0.8f, 0.f}, {1.f, "act_4.png", 1.f, 1.f, 0.f}};
    for (const Case& c : cases) {
        actor->onJumpAction(c.amount);
        EXPECT_TRUE(actor->isBusy());
        EXPECT_EQ(actor->getShownName(), c.frame) << c.amount;
        EXPECT_NEAR(actor->getImage()->getScaleX(), c.sx, 0.001f) << c.amount;
        EXPECT_NEAR(actor->getImage()->getScaleY(), c.sy, 0.001f) << c.amount;
        EXPECT_NEAR(actor->getImage()->getPositionY(), c.y, 0.01f) << c.amount;
        EXPECT_FLOAT_EQ(actor->getImage()->getPositionX(), 24.f);
    }
}

}  // namespace
