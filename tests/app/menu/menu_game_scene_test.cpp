// The game scene with the shell's page-corner menu: pulling the corner
// pauses, closing resumes, and its buttons go home and play again.

#include "app/menu/MenuLayer.h"
#include "app/shell/MenuServices.h"
#include "engine/director/director.h"
#include "tests/game/play/game_scene_play_fixture.h"

namespace {

using game::GameSceneLayer;
using game::GameStatus;
using game_scene_test::GameScenePlayTest;
using D = game::GameDefine;
using engine::Vec2;

// Installs the menu into the game services after the base set-up and before a test calls start, so
// the services are filled by the time a game scene is built.
class GameMenuTest : public GameScenePlayTest {
protected:
    void SetUp() override {
        GameScenePlayTest::SetUp();
        installMenu(GameServices::current());
    }
    MenuLayer* menu() const {
        // Looked up afresh on each call, so the result follows layer_ when a restart replaces the
        // scene.
        return dynamic_cast<MenuLayer*>(layer_->getChildByTag(GameSceneLayer::TAG_MENU));
    }
    // Once the curtain has gone and the corner has slid in.
    bool waitForCorner() {
        // The comma operator runs the 40 frames only once the curtain is open, then checks the
        // corner. If the curtain wait times out, neither happens and the result is false.
        return waitUntil([&] { return layer_->isCurtainOpened(); }, 900) &&
               (steps(40), menu() && menu()->isCornerEnabled());
    }
    void pullCorner() {
        touchDown(1, {kWidth - 20.f, kHeight - 20.f});
        // Ends 150 points from both edges, about 212 from the screen's corner, well past the 100
        // points at which the menu opens.
        touchMove(1, {kWidth - 150.f, kHeight - 150.f});
        touchUp(1, {kWidth - 150.f, kHeight - 150.f});
        step();
    }
    void tapButton(int index) {
        steps(90);  // the buttons fly out
        engine::Node* items = menu()->getChildByTag(MenuLayer::TAG_MENU);
        ASSERT_NE(items, nullptr);
        // The index is the button's place in the menu's list: with home and restart, 0 goes home
        // and 1 plays again.
        engine::Node* b = items->getChildByTag(MenuLayer::TAG_BUTTON_FIRST + index);
        ASSERT_NE(b, nullptr);
        const engine::Rect box = b->getBoundingBox();
        tapAndStep(items->convertToWorldSpace(Vec2(box.getMidX(), box.getMidY())));
    }
    engine::Scene* running() const { return engine::Director::getInstance()->getRunningScene(); }
};

TEST_F(GameMenuTest, CornerPausesTheCoverResumesAndTheBackKeyToggles) {
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), true));
    ASSERT_NE(menu(), nullptr);
    EXPECT_EQ(menu()->getButtons(),
              (std::vector<int>{MenuLayer::BUTTON_HOME, MenuLayer::BUTTON_RESTART}));
    EXPECT_EQ(menu()->getType(), 1);  // the play mode's icon set
    ASSERT_TRUE(waitForCorner());
    // With the music past 3 s, a clock that stands still can be told from one that never started.
    ASSERT_TRUE(waitUntil([&] { return musicTime() > 3.f; }, 1200));

    step("Pulling the corner pauses the game");
    pullCorner();
    ASSERT_TRUE(menu()->isOpen());
    EXPECT_TRUE(GameStatus::getInstance()->paused);
    EXPECT_EQ(layer_->getPauseCount(), 1);
    const float stoppedAt = musicTime();
    steps(120);
    EXPECT_EQ(musicTime(), stoppedAt);
    EXPECT_TRUE(device_->isMusicPaused());

    step("A tap on the dim cover resumes it where it stopped");
    tapAndStep({20.f, 150.f});
    EXPECT_EQ(layer_->getPauseCount(), 0);
    EXPECT_FALSE(GameStatus::getInstance()->paused);
    step();
    // Two frames have run since the tap, so the clock may be 2/60 s, about 0.033, further on. The
    // tolerance of 0.002 is far below one frame, so a skipped or extra frame fails.
    EXPECT_NEAR(musicTime(), stoppedAt + 2.f / 60.f, 2e-3);
    steps(60);

    step("The Back key opens the menu and again closes it");
    pressBack();
    EXPECT_TRUE(menu()->isOpen());
    EXPECT_EQ(layer_->getPauseCount(), 1);
    // Half a second gets past the opening animation, during which a close is ignored.
    steps(30);
    pressBack();
    EXPECT_EQ(layer_->getPauseCount(), 0);
    // The pause ends with the key press, but isOpen stays true until the menu has folded away.
    steps(60);
    EXPECT_FALSE(menu()->isOpen());
    ASSERT_TRUE(playToEnd());
    EXPECT_EQ(GameStatus::getInstance()->getGameScore(), 100);  // no note lost to the pauses
}

TEST_F(GameMenuTest, RestartPlaysTheSongAgainAndHomeLeaves) {
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_TAP, D::GAME_DIFFICULTY_NORMAL), true));
    EXPECT_EQ(menu()->getType(), 0);
    ASSERT_TRUE(waitForCorner());
    engine::Scene* first = running();

    step("Again: a new game scene of the same song");
    pullCorner();
    tapButton(1);
    ASSERT_TRUE(waitUntil([&] {
        return running() != first && dynamic_cast<game::GameScene*>(running()) != nullptr;
    }));
    EXPECT_EQ(GameStatus::getInstance()->getMusicID(), 297);
    // The helpers menu() and waitForCorner() go through layer_, which still points into the first
    // scene, so it has to move to the new one before they are used again.
    layer_ = dynamic_cast<game::GameScene*>(running())->getLayer();
    layer_->setAutoplay(true);

    step("Home: the home scene");
    ASSERT_TRUE(waitForCorner());
    pullCorner();
    ASSERT_TRUE(menu()->isOpen());
    tapButton(0);
    ASSERT_TRUE(
        waitUntil([&] { return dynamic_cast<game_scene_test::HomeScene*>(running()) != nullptr; }));
}

TEST_F(GameMenuTest, ClosingTheMenuDoesNotLiftATutorialsHoldOnADueNote) {
    auto o = song(9999, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY);
    o.tutorial = true;
    ASSERT_TRUE(start(o, false));
    layer_->onCloseTutorial();
    ASSERT_TRUE(waitForCorner());
    // The tutorial's hold is a pause of its own. The menu's pause comes and goes on top of it,
    // which is why the count must end at 1 and not at 0.
    ASSERT_TRUE(waitUntil([&] { return layer_->isTutorialPaused(); }, 1800));
    const float heldAt = musicTime();
    pressBack();
    ASSERT_TRUE(menu()->isOpen());
    steps(60);
    pressBack();
    steps(60);
    EXPECT_FALSE(menu()->isOpen());
    EXPECT_TRUE(layer_->isTutorialPaused());
    EXPECT_EQ(musicTime(), heldAt);
    EXPECT_EQ(layer_->getPauseCount(), 1);
}

}  // namespace
