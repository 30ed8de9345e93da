// The result screen of a first clear plays the stories that became due
// through the shell's story entry: one event layer with the lesson's end,
// the first pad set and the next character, in that order, the present
// granted and chosen, and the last comic left behind the buttons.

#include <gtest/gtest.h>

#include <memory>

#include "app/shell/StoryServices.h"
#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "game/result/GameResultLayer.h"
#include "music_select/story/EventLayer.h"
#include "music_select/story/EventManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "tests/music_select/story/story_fixture.h"

namespace {

using game::GameDefine;
using game::GameResultLayer;
using music_select::EventLayer;
using music_select::EventManager;
using music_select::PanelManager;

struct Recorder : game::GameResultLayerDelegate {
    int calls = 0;
    void onResultTapHome() override { ++calls; }
    void onResultNextGame1() override { ++calls; }
    void onResultNextGame2() override { ++calls; }
    void onResultNextGame3() override { ++calls; }
};

class StoryResultTest : public story_test::StoryTest {
protected:
    void SetUp() override {
        StoryTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        installStory(GameServices::current());
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }

    engine::Scene* scene_ = nullptr;
    Recorder recorder_;
};

TEST_F(StoryResultTest, AFirstClearPlaysTheDueStoriesInOneLayer) {
    // The first start: nothing earned, the opening part consumed unseen.
    setMedals(0, 0, 0, 0);
    loadStory();
    ASSERT_EQ(EventManager::getInstance()->getStoryPointer(), 2);
    writeFile(PanelManager::getInstance()->getCheckFilename(1));

    // The play stored its result and the catalogue counted one bronze medal.
    setMedals(0, 1, 0, 0);
    GameResultLayer::S_RESULT_INPUT in;
    in.gameType = GameDefine::GAME_TYPE_PLAY;
    in.score = 90;
    in.sideScore[0] = 90;
    in.resultState = GameDefine::GAME_RESULT_CLEAR;
    in.previousBest = GameDefine::GAME_RESULT_NONE;
    in.musicId = 16;
    GameResultLayer* result = GameResultLayer::create(in);
    ASSERT_NE(result, nullptr);
    result->setDelegate(&recorder_);
    scene_->addChild(result, 16, 76);
    result->createView();
    ASSERT_TRUE(result->isStoryPending());
    result->onOpenAnimation();
    step();

    const engine::Vec2 centre(192.f, 341.f);
    step("Taps move the paper and the medals on until the story opens");
    EventLayer* layer = nullptr;
    for (int i = 0; i < 40 && !layer; ++i) {
        tapAndStep(centre);
        steps(10);
        layer = dynamic_cast<EventLayer*>(result->getChildByTag(GameResultLayer::TAG_STORY));
    }
    ASSERT_NE(layer, nullptr);
    EXPECT_FALSE(result->isButtonsShown());
    ASSERT_EQ(layer->getQueue().size(), 3u);
    EXPECT_EQ(layer->getQueue()[0].eventType, EventManager::EVENT_TUTORIAL_CLEAR);
    EXPECT_EQ(layer->getQueue()[1].eventType, EventManager::EVENT_GET_PANEL);
    EXPECT_EQ(layer->getQueue()[2].eventType, EventManager::EVENT_ENCOUNTER);
    // Consumed as they were queued: the present is the child's already.
    EXPECT_EQ(EventManager::getInstance()->getStoryPointer(), 5);
    EXPECT_FALSE(EventManager::getInstance()->canDoNextStory());
    EXPECT_TRUE(PanelManager::getInstance()->getPanel(1)->unlocked);
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 1);

    step("Each scene closes after two taps; then the buttons come");
    for (int i = 0; i < 20 && !layer->isClosed(); ++i) {
        tapAndStep(centre);
        steps(40);
    }
    ASSERT_TRUE(layer->isClosed());
    ASSERT_TRUE(waitUntil([&] { return result->isButtonsShown(); }, 120));
    EXPECT_EQ(recorder_.calls, 0);
    // The last comic stays behind the buttons.
    EXPECT_EQ(layer->getParent(), result);
    EXPECT_NE(layer->getChildByTag(EventLayer::TAG_COMIC), nullptr);
    EXPECT_FALSE(result->isStoryPending());
}

}  // namespace
