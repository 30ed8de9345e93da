/*
 * Plays whole songs through the real game scene on virtual audio and a manual clock, and checks
 * scores, pausing, timing, settings and the scenes that follow. A test chooses its options, has
 * the fixture's start() prepare and load the song, then advances frames until the music time or
 * the result screen is where it wants it. Each start() replaces the running scene and layer_,
 * while GameStatus, the chart manager and the stored settings are shared, so values needed from an
 * earlier game are read before the next start. Settings that a game should pick up are written
 * before start().
 */
#include <cmath>
#include <cstdio>

#include "app/shell/MenuServices.h"
#include "app/transition/GameNextSceneBlancScene.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/field/GameBeatSprite.h"
#include "game/play/field/GameMusicSheet.h"
#include "game/result/GameResultLayer.h"
#include "tests/game/play/game_scene_play_fixture.h"

namespace {

using game::GameDefine;
using game::GameSceneLayer;
using game::GameStatus;
using D = GameDefine;
using game_scene_test::GameScenePlayTest;

// Follows one flawless game from the count-in to the stored result. The same outcome is read from
// GameStatus, the result layer, the JSON and the results service, so a break between any two of
// them shows up.
TEST_F(GameScenePlayTest, AutoplayOfAFirstPlayIsPerfectWithEveryMedal) {
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), true));
    step("The count-in holds while the curtain opens, then runs to 0 and starts the song");
    EXPECT_LT(musicTime(), 0.f);
    // Waits at most 900 frames. The song is only current on the device once the clock has started
    // it, so its name is checked after this.
    ASSERT_TRUE(waitUntil([&] { return layer_->getClock().bgmStarted(); }, 900));
    EXPECT_NE(device_->currentMusic().find("297.mp3"), std::string::npos);
    ASSERT_TRUE(playToEnd());
    GameStatus* status = GameStatus::getInstance();
    EXPECT_EQ(status->getGameScore(), 100);
    EXPECT_EQ(status->getResultState(), D::GAME_RESULT_PURFECT);
    EXPECT_EQ(status->getNoteResultCount(0, D::NOTE_RESULT_MISS), 0);
    EXPECT_GT(status->getNoteResultCount(0, D::NOTE_RESULT_VERY_GOOD), 0);
    auto* result =
        dynamic_cast<game::GameResultLayer*>(layer_->getChildByTag(GameSceneLayer::TAG_RESULT));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getAnswer(0).correctCount, 10);
    const std::string json = game::GameSceneQuickPlay::resultJson();
    EXPECT_NE(json.find("\"score\":100"), std::string::npos) << json;
    // Compares raw text: the order of the medals and the absence of spaces are part of what is
    // expected, so a change in the JSON formatting fails here too.
    EXPECT_NE(json.find("\"medals\":[\"bronze\",\"silver\",\"gold\"]"), std::string::npos) << json;
    step("The best result is kept, and reported");
    const auto best = GameServices::current().results->get(297, D::GAME_DIFFICULTY_EASY);
    EXPECT_EQ(best.playResult, D::GAME_RESULT_PURFECT);
    EXPECT_EQ(best.playScore, 100);
    // The check must stop the test, as front() on an empty deque is undefined. The fixture also
    // returns an empty list when the server is not a QueuedGameServer. The result has to be the
    // first entry of the queue.
    ASSERT_FALSE(serverCalls().empty());
    EXPECT_EQ(serverCalls().front().tag, "save to server Game Result");
}

// The counterpart of the autoplay game: with nobody tapping, notes must be counted as misses and
// the song must still reach its result screen. Frames of 1/30 s halve the number of updates
// needed.
TEST_F(GameScenePlayTest, NoTapsGiveTenCrossesAndNoMedal) {
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), false));
    ASSERT_TRUE(playToEnd(1.0 / 30.0));
    GameStatus* status = GameStatus::getInstance();
    EXPECT_EQ(status->getGameScore(), 0);
    EXPECT_EQ(status->getNoteResultCount(0, D::NOTE_RESULT_VERY_GOOD), 0);
    EXPECT_GT(status->getNoteResultCount(0, D::NOTE_RESULT_MISS), 0);
    auto* result =
        dynamic_cast<game::GameResultLayer*>(layer_->getChildByTag(GameSceneLayer::TAG_RESULT));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getAnswer(0).correctCount, 0);
    EXPECT_NE(game::GameSceneQuickPlay::resultJson().find("\"medals\":[]"), std::string::npos);
}

TEST_F(GameScenePlayTest, PauseResumesAtTheMusicTimeWhereItStopped) {
    // The Back key pauses through the page-corner menu.
    installMenu(GameServices::current());
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), true));
    ASSERT_TRUE(waitUntil([&] { return musicTime() > 5.f; }, 1200));
    step("The Back key opens the menu and the pause, and again closes them");
    layer_->keyBackClicked();
    ASSERT_EQ(layer_->getPauseCount(), 1);
    const float stoppedAt = musicTime();
    const double musicAt = engine::SimpleAudioEngine::getInstance()->getBackgroundMusicPosition();
    // Five seconds of frames pass while paused. Both the music time and the device position are
    // compared exactly, because even a tiny drift would mean that one of the two clocks still
    // runs.
    steps(300);
    EXPECT_EQ(musicTime(), stoppedAt);
    EXPECT_TRUE(device_->isMusicPaused());
    EXPECT_EQ(engine::SimpleAudioEngine::getInstance()->getBackgroundMusicPosition(), musicAt);
    layer_->keyBackClicked();
    EXPECT_EQ(layer_->getPauseCount(), 0);
    step();
    // One frame after resuming, the music time may be only that frame further on. If the pause
    // leaked into the clock, it would be about 5 s ahead. The 2 ms leave room for the clock's
    // latency correction.
    EXPECT_NEAR(musicTime(), stoppedAt + 1.f / 60.f, 2e-3);
    ASSERT_TRUE(playToEnd());
    EXPECT_EQ(GameStatus::getInstance()->getGameScore(), 100);  // no note lost to the pause
}

// The same check as in the clock's own tests, but through the whole scene. The device reports its
// position in 23 ms steps, so an error below 5 ms is possible only if the clock runs smoothly
// between reports.
TEST_F(GameScenePlayTest, ClockFollowsACoarseLateDeviceSoAutoplayStaysOnTheNotes) {
    device_->setStartLatencyMs(40);
    device_->setGranularityMs(23);
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), true));
    ASSERT_TRUE(waitUntil([&] { return layer_->getClock().bgmStarted(); }, 900));
    const double playCall = util::AbsoluteTime::nowSeconds();  // started in this frame
    double worst = 0;
    while (!layer_->getChildByTag(GameSceneLayer::TAG_RESULT) && musicTime() < 60.f) {
        step();
        // The device sounds 40 ms after the play call: 5 s after playCall the true position is
        // 4.96 s. This is worked out from the manual clock, since the reported position is too
        // coarse to measure against.
        const double truePosition = util::AbsoluteTime::nowSeconds() - playCall - 0.040;
        // The first 3 s are left out because the latency is still being learned, and frames in
        // which the layer no longer plays are not judged.
        if (truePosition > 3.0 && layer_->isPlaying()) {
            worst = std::max(worst, std::abs(static_cast<double>(musicTime()) - truePosition));
        }
    }
    std::printf("[game clock] largest error after lock-in: %.2f ms, learned latency %.2f ms\n",
                worst * 1000.0, layer_->getClock().latency() * 1000.0);
    EXPECT_LT(worst, 0.005);
    EXPECT_EQ(GameStatus::getInstance()->getGameScore(), 100);
    step("The learned latency is kept for the next game when leaving");
    layer_->onResultTapHome();
    // The default of -1 makes a key that was not written fail the comparison instead of passing as
    // a small latency.
    EXPECT_NEAR(engine::UserDefault::getInstance()->getFloatForKey(
                    GameSceneLayer::KEY_SOUND_DEVICE_MARGIN_TIME, -1.f),
                layer_->getClock().latency(), 1e-6);
}

// Two games in one test: hard two-player play on a grid of 4 columns, then tap mode on 3 columns,
// where pads of one colour merge into a bonus pad.
TEST_F(GameScenePlayTest, TwoPlayersAndTapModeWithItsBonusPad) {
    ASSERT_TRUE(
        start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_HARD, D::GAME_PLAYER_2P), true));
    EXPECT_NE(layer_->getChildByTag(GameSceneLayer::TAG_TOP_BAR), nullptr);
    EXPECT_EQ(layer_->getChildByTag(GameSceneLayer::TAG_BAND_0), nullptr);
    ASSERT_TRUE(playToEnd());
    GameStatus* status = GameStatus::getInstance();
    step("Every note the sheet put on a pad was tapped at its time");
    // These counts belong to the first game and are read before the second start(), which plays
    // into the same GameStatus.
    for (int side = 0; side < 2; ++side) {
        EXPECT_GT(status->getNoteResultCount(side, D::NOTE_RESULT_VERY_GOOD), 0);
        EXPECT_EQ(status->getNoteResultCount(side, D::NOTE_RESULT_GOOD), 0);
        EXPECT_EQ(status->getNoteResultCount(side, D::NOTE_RESULT_MISS), 0);
    }
    EXPECT_EQ(GameStatus::getInstance()->gridColumns, 4);

    ASSERT_TRUE(start(song(297, D::GAME_TYPE_TAP, D::GAME_DIFFICULTY_NORMAL), true));
    EXPECT_EQ(GameStatus::getInstance()->gridColumns, 3);
    step("Once every pad shows the same colour and none a result, they merge");
    ASSERT_TRUE(waitUntil([&] { return musicTime() > 1.f; }, 900));
    // Autoplay is switched off so that its taps do not alter the pads while the merge is set up;
    // the 40 frames give results already on show time to go away.
    layer_->setAutoplay(false);
    steps(40);
    // Gives all nine pads of the 3 x 3 grid the same side, which is the colour the merge looks at.
    // The next frame must then find them equal and merge them.
    for (int pad = 0; pad < 9; ++pad) {
        GameStatus::getInstance()->getNote(pad)->side = 0;
    }
    step();
    EXPECT_TRUE(layer_->getMusicSheet()->isBonusActive());
    layer_->setAutoplay(true);
    step("Autoplay's taps take the merged pad apart again");
    ASSERT_TRUE(waitUntil([&] { return !layer_->getMusicSheet()->isBonusActive(); }, 1800));
    ASSERT_TRUE(playToEnd());
    EXPECT_NE(game::GameSceneQuickPlay::resultJson().find("\"mode\":\"tap\""), std::string::npos);
}

// Walks through the two holds of a tutorial game: first the window, which keeps the music time
// below 0 until it is closed, then the pause at a due note, which only a tap on its pad ends.
// Autoplay is off because it would tap the note itself.
TEST_F(GameScenePlayTest, TutorialPausesAtADueNoteUntilItIsTapped) {
    auto o = song(9999, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY);
    o.tutorial = true;
    ASSERT_TRUE(start(o, false));
    ASSERT_NE(layer_->getChildByTag(GameSceneLayer::TAG_TUTORIAL), nullptr);
    steps(120);
    EXPECT_LT(musicTime(), 0.f);  // held while the tutorial window is up
    layer_->keyBackClicked();     // ignored under the tutorial window
    EXPECT_EQ(layer_->getPauseCount(), 0);
    layer_->onCloseTutorial();
    ASSERT_TRUE(waitUntil([&] { return layer_->isTutorialPaused(); }, 1800));
    const float heldAt = musicTime();
    EXPECT_TRUE(layer_->getChildByTag(GameSceneLayer::TAG_HINT_TEXTURE)->isVisible());
    steps(120);
    EXPECT_EQ(musicTime(), heldAt);
    int due = -1;
    // Looks for the pad the tutorial is waiting on. If several are due, the last one is taken; -1
    // remains if there is none, and the assertion then stops the test before a position is asked
    // for.
    for (int pad = 0; pad < layer_->getMusicSheet()->getPadCount(); ++pad) {
        if (layer_->getMusicSheet()->isPadDue(pad)) {
            due = pad;
        }
    }
    ASSERT_GE(due, 0);
    step("A quick tap: the finger goes down and up between two frames");
    game::GameMusicSheet* sheet = layer_->getMusicSheet();
    // Pad centres are in the sheet's own coordinates, while the tap is given in world coordinates.
    const engine::Vec2 p = sheet->convertToWorldSpace(sheet->getPadCenter(due));
    tap(p);
    step();
    step();
    EXPECT_FALSE(layer_->isTutorialPaused());
    // The cleared flag alone would not show that the game goes on; the music time must also have
    // moved past the value it was held at.
    EXPECT_GT(musicTime(), heldAt);
    EXPECT_FALSE(layer_->getChildByTag(GameSceneLayer::TAG_HINT_TEXTURE)->isVisible());
}

TEST_F(GameScenePlayTest, TimingSettingStepsAndStoresItsValue) {
    auto o = song(297, D::GAME_TYPE_TAP, D::GAME_DIFFICULTY_NORMAL);
    o.timingSetting = true;
    ASSERT_TRUE(start(o, false));
    EXPECT_EQ(layer_->getChildByTag(GameSceneLayer::TAG_BAND_0), nullptr);
    ASSERT_TRUE(waitUntil([&] { return musicTime() > 2.f; }, 900));
    const float latency = layer_->getClock().latency();
    layer_->onTapSettingPlus();
    layer_->onTapSettingPlus();
    // Each plus step lowers the latency by 0.02 s. The clock subtracts the latency from its raw
    // time, so two steps put the music time 0.04 s further ahead.
    EXPECT_NEAR(layer_->getClock().latency(), latency - 0.04f, 1e-5);
    EXPECT_EQ(GameStatus::getInstance()->startTimeSetting, 2);
    EXPECT_TRUE(layer_->getChildByTag(GameSceneLayer::TAG_SETTING_SIGN)->isVisible());
    // The value is 2, so the sign is shown but there is no tens digit; the next test sees that
    // digit with 12.
    EXPECT_FALSE(layer_->getChildByTag(GameSceneLayer::TAG_SETTING_TENS)->isVisible());
    ASSERT_TRUE(playToEnd(1.0 / 30.0));
    EXPECT_NE(layer_->getChildByTag(GameSceneLayer::TAG_SETTING_END_MENU), nullptr);
    EXPECT_EQ(layer_->getFever().getState(0).state, 0);
    layer_->onTapSettingDecide();
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey(
                  GameSceneLayer::KEY_GAME_SETTING_START_TIME, -1),
              2);
    // Checked without another frame in between: the decision itself must already have created the
    // next scene, here the fixture's HomeScene.
    ASSERT_NE(layer_->getNextScene(), nullptr);
    EXPECT_NE(dynamic_cast<game_scene_test::HomeScene*>(layer_->getNextScene()), nullptr);
}

TEST_F(GameScenePlayTest, StoredTimingOffsetMovesTheMusicTimeByExactlyItsSteps) {
    // Judging compares taps with the music time, so what the offset must move
    // is the music time against the accompaniment the child hears.
    auto aheadOfTheMusic = [&](int stored) {
        engine::UserDefault::getInstance()->setIntegerForKey(
            GameSceneLayer::KEY_GAME_SETTING_START_TIME, stored);
        // A plain return is used because the fatal ASSERT macros need a function returning void.
        // The test has already failed by then, as start() reports its own errors.
        if (!start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), false)) {
            return 0.0;
        }
        EXPECT_EQ(layer_->getClock().startSetting(), stored);
        // Long enough for the clock to lock onto the music.
        EXPECT_TRUE(waitUntil([&] { return musicTime() > 8.f; }, 60 * 20));
        const double heard =
            engine::SimpleAudioEngine::getInstance()->getBackgroundMusicPosition() / 1000.0;
        return static_cast<double>(musicTime()) - heard;
    };
    const double none = aheadOfTheMusic(0);
    const double ten = aheadOfTheMusic(10);
    const double back = aheadOfTheMusic(-5);
    // Subtracting the run with setting 0 cancels whatever constant error the clock has against the
    // device. What remains is the setting alone: 10 steps give 0.2 s, -5 steps give -0.1 s.
    EXPECT_NEAR(ten - none, 10 * 0.02, 1e-3);
    EXPECT_NEAR(back - none, -5 * 0.02, 1e-3);

    // The timing run starts from the stored value too, and an out-of-range
    // value is held to the setting's limits.
    auto o = song(297, D::GAME_TYPE_TAP, D::GAME_DIFFICULTY_NORMAL);
    o.timingSetting = true;
    engine::UserDefault::getInstance()->setIntegerForKey(
        GameSceneLayer::KEY_GAME_SETTING_START_TIME, 12);
    ASSERT_TRUE(start(o, false));
    EXPECT_EQ(layer_->getClock().startSetting(), 12);
    EXPECT_TRUE(layer_->getChildByTag(GameSceneLayer::TAG_SETTING_TENS)->isVisible());
    engine::UserDefault::getInstance()->setIntegerForKey(
        GameSceneLayer::KEY_GAME_SETTING_START_TIME, 100000);
    ASSERT_TRUE(start(o, false));
    EXPECT_EQ(layer_->getClock().startSetting(), GameSceneLayer::SETTING_VALUE_MAX);
}

TEST_F(GameScenePlayTest, PlayerAndPartnerAreDrawnAtOneSize) {
    // Both characters have frames of one size; without level-up art loaded
    // neither is drawn smaller.
    auto drawnWidth = [](engine::Node* node) {
        float w = node->getContentSize().width;
        // Multiplies the scales of the node and all its ancestors, since a size difference could
        // come from any level. The absolute value keeps a mirrored node positive: width 200 under
        // scales 0.5 and -1 is drawn 100 wide.
        for (engine::Node* n = node; n; n = n->getParent()) {
            w *= std::fabs(n->getScaleX());
        }
        return w;
    };
    auto characterWidths = [&](engine::Node* bar) {
        std::vector<float> widths;
        for (engine::Node* child : bar->getChildren()) {
            if (child->getTag() == GameSceneLayer::TAG_CHARACTER) {
                engine::Node* image = child->getChildByTag(game::GameBeatSprite::TAG_IMAGE);
                // A character without an image counts as width 0 instead of being skipped, so the
                // number of characters stays right and the width checks fail.
                widths.push_back(image ? drawnWidth(image) : 0.f);
            }
        }
        return widths;
    };
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), false));
    EXPECT_FALSE(GameStatus::getInstance()->playerCharacterLevelUp);
    const std::vector<float> one =
        characterWidths(layer_->getChildByTag(GameSceneLayer::TAG_BOTTOM_BAR));
    // With one player both characters stand in the bottom bar, with two players there is one in
    // each bar. The sizes are asserted before indexing, and the widths are plain numbers, so they
    // outlive the scene they were measured in.
    ASSERT_EQ(one.size(), 2u);
    EXPECT_GT(one[0], 100.f);
    EXPECT_FLOAT_EQ(one[0], one[1]) << "player " << one[0] << ", partner " << one[1];

    ASSERT_TRUE(
        start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY, D::GAME_PLAYER_2P), false));
    const std::vector<float> bottom =
        characterWidths(layer_->getChildByTag(GameSceneLayer::TAG_BOTTOM_BAR));
    const std::vector<float> top =
        characterWidths(layer_->getChildByTag(GameSceneLayer::TAG_TOP_BAR));
    ASSERT_EQ(bottom.size(), 1u);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_FLOAT_EQ(bottom[0], top[0]);
    EXPECT_FLOAT_EQ(bottom[0], one[0]);
}

TEST_F(GameScenePlayTest, TimingSettingStopsAtItsLimits) {
    auto o = song(297, D::GAME_TYPE_TAP, D::GAME_DIFFICULTY_NORMAL);
    o.timingSetting = true;
    ASSERT_TRUE(start(o, false));
    for (int i = 0; i < 120; ++i) {
        layer_->onTapSettingPlus();
    }
    EXPECT_EQ(layer_->getClock().startSetting(), 99);
    EXPECT_TRUE(layer_->getChildByTag(GameSceneLayer::TAG_SETTING_TENS)->isVisible());
    // From 99 it takes 198 presses to reach -99; the other 102 must change nothing.
    for (int i = 0; i < 300; ++i) {
        layer_->onTapSettingMinus();
    }
    EXPECT_EQ(layer_->getClock().startSetting(), -99);
}

// Leaves a game twice: a retry must keep the hard chart, since the next scene plays it again,
// while going home must drop it.
TEST_F(GameScenePlayTest, RetryKeepsTheChartHomeDeletesIt) {
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_HARD), true));
    ASSERT_TRUE(waitUntil([&] { return musicTime() > 3.f; }, 900));
    layer_->onResultRetry();
    auto* manager = game::GameMusicDataManager::getInstance();
    ASSERT_NE(manager->getMusicData(297), nullptr);
    EXPECT_NE(manager->getMusicData(297)->getScore(D::GAME_DATA_LEVEL_4X4), nullptr);
    ASSERT_FALSE(serverCalls().empty());
    const auto& log = serverCalls().back();
    EXPECT_EQ(log.tag, "save to server Game Result playlog");
    bool hard = false;
    // Searches all parameters for the pair, so the test does not depend on their order in the log.
    for (const auto& [k, v] : log.params) {
        hard = hard || (k == "extra_val_01" && v == "3");
    }
    EXPECT_TRUE(hard);
    step("The new game scene takes over once it has loaded");
    // Kept only to be compared with the new layer. It must not be dereferenced once the scenes
    // have changed, as its scene may be gone.
    auto* old = layer_;
    ASSERT_TRUE(waitUntil([&] {
        auto* scene =
            dynamic_cast<game::GameScene*>(engine::Director::getInstance()->getRunningScene());
        return scene && scene->getLayer() != old;
    }));
    // layer_ is set only by start(), so it has to be pointed at the scene that the retry created.
    layer_ = dynamic_cast<game::GameScene*>(engine::Director::getInstance()->getRunningScene())
                 ->getLayer();
    layer_->onResultTapHome();
    // Accepts both ways of dropping the chart: the song's entry is gone, or it is still there
    // without this level.
    EXPECT_EQ(manager->getMusicData(297)
                  ? manager->getMusicData(297)->getScore(D::GAME_DATA_LEVEL_4X4)
                  : nullptr,
              nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return dynamic_cast<game_scene_test::HomeScene*>(
                   engine::Director::getInstance()->getRunningScene()) != nullptr;
    }));
}

TEST_F(GameScenePlayTest, DevicePauseLeavesThroughTheWhiteScene) {
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), true));
    ASSERT_TRUE(waitUntil([&] { return musicTime() > 3.f; }, 900));
    auto* scene =
        dynamic_cast<game::GameScene*>(engine::Director::getInstance()->getRunningScene());
    ASSERT_NE(scene, nullptr);
    // What follows up to the next step() is checked in the same frame: playing, the music and the
    // chart must all have ended within this call, without waiting for the scene change.
    scene->onPauseDevice();
    EXPECT_FALSE(layer_->isPlaying());
    EXPECT_TRUE(device_->currentMusic().empty());
    // From here on this local variable hides the fixture's song() helper.
    auto* song = game::GameMusicDataManager::getInstance()->getMusicData(297);
    EXPECT_EQ(song ? song->getScore(D::GAME_DATA_LEVEL_2X2) : nullptr, nullptr);
    // Leaving in the middle of a song must not store a score.
    EXPECT_TRUE(GameServices::current().results->get(297, 0).playScore == 0);
    step();
    EXPECT_NE(dynamic_cast<game::GameNextSceneBlancScene*>(
                  engine::Director::getInstance()->getRunningScene()),
              nullptr);
}

}  // namespace
