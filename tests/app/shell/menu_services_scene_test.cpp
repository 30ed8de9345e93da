// The shell's menu entries: the game's menu is a MenuLayer, and the play mode
// it shows is the one music select keeps.

#include <gtest/gtest.h>

#include "app/menu/MenuLayer.h"
#include "app/services/GameServices.h"
#include "app/shell/GameApp.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "music_select/select/MusicSelectStatus.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/scene_script.h"

namespace {

using music_select::MusicSelectStatus;

class MenuServicesTest : public tapband_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        engine::UserDefault::getInstance()->setFilePath(dir_.path() + "/settings.txt");
    }
    tapband_test::ScratchDir dir_;
};

TEST_F(MenuServicesTest, TheApplicationsMenuFollowsTheChosenPlayMode) {
    GameApp app;
    GameServices& services = GameServices::current();
    ASSERT_EQ(&services, &app.services());
    MusicSelectStatus::getInstance()->setGameType(1);

    auto* menu = dynamic_cast<MenuLayer*>(services.createMenuOverlay());
    ASSERT_NE(menu, nullptr);
    engine::Scene* scene = engine::Scene::create();
    scene->addChild(menu);
    EXPECT_EQ(menu->getType(), 1);
    MusicSelectStatus::getInstance()->setGameType(0);
    EXPECT_EQ(menu->getType(), 0);
    MusicSelectStatus::getInstance()->setGameType(1);
    EXPECT_EQ(menu->getType(), 1);
}

TEST_F(MenuServicesTest, AnObservationLastsAsLongAsItsHandle) {
    GameApp app;
    int told = 0;
    GameServices::Subscription handle = GameServices::current().observeGameType([&] { ++told; });
    ASSERT_NE(handle, nullptr);
    MusicSelectStatus::getInstance()->setGameType(1);
    MusicSelectStatus::getInstance()->setGameType(1);  // no change, no word
    MusicSelectStatus::getInstance()->setGameType(0);
    EXPECT_EQ(told, 2);
    handle.reset();
    MusicSelectStatus::getInstance()->setGameType(1);
    EXPECT_EQ(told, 2);

    // One observer lets go of another in the middle of a notification: the
    // other hears nothing more, then or later.
    GameServices::Subscription other;
    int late = 0;
    GameServices::Subscription first =
        GameServices::current().observeGameType([&] { other.reset(); });
    other = GameServices::current().observeGameType([&] { ++late; });
    MusicSelectStatus::getInstance()->setGameType(0);
    step();
    MusicSelectStatus::getInstance()->setGameType(1);
    EXPECT_EQ(late, 0);
}

}  // namespace
