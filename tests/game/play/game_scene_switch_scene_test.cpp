// A second tap while the next scene loads starts nothing: the cover laid over
// the game takes it, whichever button the first tap hit.

#include <algorithm>
#include <string>

#include "app/transition/BaseCoverColorLayer.h"
#include "engine/menu/menu.h"
#include "tests/game/play/game_scene_play_fixture.h"

namespace {

using game::GameDefine;
using game::GameSceneLayer;
using game::GameStatus;
using D = GameDefine;
using game_scene_test::GameScenePlayTest;

class GameSceneSwitchTest : public GameScenePlayTest {
protected:
    // A tap at a node's place, delivered as the host does; no frame runs, so
    // a scene switch the first tap started is still loading for the next.
    void tapNode(engine::Node* node, int id = 1) {
        ASSERT_NE(node, nullptr);
        const engine::Vec2 p = node->getParent()->convertToWorldSpace(node->getPosition());
        touchDown(id, p);
        touchUp(id, p);
    }
    int playLogs() const {
        return static_cast<int>(std::count_if(
            serverCalls().begin(), serverCalls().end(),
            [](const auto& c) { return c.tag == "save to server Game Result playlog"; }));
    }
    bool chartLoaded(int musicId, int level) const {
        auto* song = game::GameMusicDataManager::getInstance()->getMusicData(musicId);
        return song && song->getScore(level);
    }
    bool coverLaid() const {
        for (engine::Node* child : layer_->getChildren()) {
            if (dynamic_cast<BaseCoverColorLayer*>(child)) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(GameSceneSwitchTest, TimingSettingEndMenuTakesOnlyTheFirstButton) {
    auto o = song(297, D::GAME_TYPE_TAP, D::GAME_DIFFICULTY_NORMAL);
    o.timingSetting = true;
    ASSERT_TRUE(start(o, false));
    ASSERT_TRUE(playToEnd(1.0 / 30.0));
    engine::Node* menu = layer_->getChildByTag(GameSceneLayer::TAG_SETTING_END_MENU);
    ASSERT_NE(menu, nullptr);
    const int level = GameStatus::getInstance()->getDataLevel();

    // Restart, then a second restart, home and OK while the new game loads.
    tapNode(menu->getChildByTag(GameSceneLayer::TAG_SETTING_RESTART));
    ASSERT_NE(layer_->getNextScene(), nullptr);
    EXPECT_TRUE(coverLaid());
    tapNode(menu->getChildByTag(GameSceneLayer::TAG_SETTING_RESTART), 2);
    tapNode(menu->getChildByTag(GameSceneLayer::TAG_SETTING_HOME), 3);
    tapNode(menu->getChildByTag(GameSceneLayer::TAG_SETTING_OK), 4);
    EXPECT_EQ(playLogs(), 1);
    EXPECT_NE(dynamic_cast<game::GameScene*>(layer_->getNextScene()), nullptr);
    EXPECT_TRUE(chartLoaded(297, level)) << "home ran and deleted the chart";
    EXPECT_FALSE(
        engine::UserDefault::getInstance()->hasKey(GameSceneLayer::KEY_GAME_SETTING_START_TIME));

    // The new game starts with its chart.
    auto* old = layer_;
    ASSERT_TRUE(waitUntil([&] {
        auto* scene =
            dynamic_cast<game::GameScene*>(engine::Director::getInstance()->getRunningScene());
        return scene && scene->getLayer() != old;
    }));
    EXPECT_TRUE(chartLoaded(297, level));
}

TEST_F(GameSceneSwitchTest, ResultButtonsAndTheInGameMenuStartOneSwitch) {
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), true));
    ASSERT_TRUE(playToEnd());
    auto* result =
        dynamic_cast<game::GameResultLayer*>(layer_->getChildByTag(GameSceneLayer::TAG_RESULT));
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(waitUntil([&] { return result->isButtonsShown(); }, 60 * 40));
    engine::Node* buttons = result->getChildByTag(game::GameResultLayer::TAG_BUTTON_PANEL)
                                ->getChildByTag(game::GameResultLayer::TAG_BUTTON_INNER)
                                ->getChildByTag(game::GameResultLayer::TAG_BUTTON_MENU);
    ASSERT_NE(buttons, nullptr);

    // Next level: one play log and one pending game; home, the other levels,
    // the in-game menu and the Back key change nothing while it loads.
    tapNode(buttons->getChildByTag(game::GameResultLayer::TAG_BUTTON_LEVEL + 1));
    ASSERT_NE(layer_->getNextScene(), nullptr);
    SceneWithPreload* pending = layer_->getNextScene();
    tapNode(buttons->getChildByTag(game::GameResultLayer::TAG_BUTTON_HOME), 2);
    tapNode(buttons->getChildByTag(game::GameResultLayer::TAG_BUTTON_LEVEL + 2), 3);
    layer_->onTapMenuButton(GameMenuOverlay::BUTTON_HOME);
    layer_->onTapMenuButton(GameMenuOverlay::BUTTON_RESTART);
    layer_->onResultNextGame3();
    EXPECT_EQ(playLogs(), 1);
    EXPECT_EQ(layer_->getNextScene(), pending);
    EXPECT_EQ(GameStatus::getInstance()->difficulty, D::GAME_DIFFICULTY_NORMAL);
    EXPECT_TRUE(chartLoaded(297, D::GAME_DATA_LEVEL_3X3));
}

TEST_F(GameSceneSwitchTest, InGameMenuHomeIsNotFollowedByARetry) {
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), true));
    ASSERT_TRUE(waitUntil([&] { return musicTime() > 2.f; }, 900));
    layer_->onTapMenuButton(GameMenuOverlay::BUTTON_HOME);
    ASSERT_NE(dynamic_cast<game_scene_test::HomeScene*>(layer_->getNextScene()), nullptr);
    layer_->onTapMenuButton(GameMenuOverlay::BUTTON_RESTART);
    EXPECT_EQ(playLogs(), 0);
    EXPECT_NE(dynamic_cast<game_scene_test::HomeScene*>(layer_->getNextScene()), nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return dynamic_cast<game_scene_test::HomeScene*>(
                   engine::Director::getInstance()->getRunningScene()) != nullptr;
    }));
}

}  // namespace
