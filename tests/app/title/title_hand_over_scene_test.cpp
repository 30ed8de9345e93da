// The title's progress bar follows the chain and the home scene's preload,
// and the title hands over only when both are done and the bar is full.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app/services/GameServices.h"
#include "app/title/InitialTask.h"
#include "app/title/TitleProgress.h"
#include "app/title/TitleScene.h"
#include "app/title/TitleSceneLayer.h"
#include "app/transition/SceneWithPreload.h"
#include "engine/director/director.h"
#include "server/ServerSettings.h"
#include "tests/support/engine_fixture.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using engine::Director;
using title::InitialTask;

// Stands in for the home scene. The test sets progress by hand, and that one number answers both
// progressPreload and isLoaded, so 0.5 reads as half loaded and 1 as done.
class StubHome : public SceneWithPreload {
public:
    static StubHome* create() {
        auto* s = new StubHome();
        return engine::finishCreate(s, s->init());
    }
    bool init() override {
        setName("StubHome");
        return SceneWithPreload::init();
    }
    // Loads nothing and only counts, so the test can tell that the title asked for the preload
    // exactly once.
    void preloadAsync() override { ++preloads; }
    float progressPreload() override { return progress; }
    bool isLoaded() override { return progress >= 1.f; }
    float progress = 0.f;
    int preloads = 0;
};

class TitleHandOverTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        std::string error;
        for (int b = 0; b < server::ServerSettings::BASE_NUM; ++b) {
            ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(
                static_cast<server::ServerSettings::BASE>(b), "", error));
        }
        GameServices& services = GameServices::current();
        // Keeps a pointer to the scene the title asks for, because the test changes its progress
        // later. home_ stays null until this runs.
        services.createHomeScene = [this]() -> SceneWithPreload* {
            home_ = StubHome::create();
            return home_;
        };
        // Parks the callback instead of calling it, which holds the chain at this step until the
        // test runs held_() itself.
        services.downloadInformation = [this](std::function<void()> done) {
            held_ = std::move(done);
        };
    }
    // Frames until pred holds, letting the jobs of each frame finish first.
    bool settle(const std::function<bool()>& pred, int frames) {
        return waitUntil(
            [&] {
                thread_worker::ThreadWorkerManager::shareObject()->waitUntilSettled();
                return pred();
            },
            frames);
    }
    std::string running() { return Director::getInstance()->getRunningScene()->getName(); }
    title::TitleProgress* bar() {
        // The cast is unchecked, so bar() may be called only while the title is the running scene,
        // not after the hand-over.
        auto* scene = static_cast<title::TitleScene*>(Director::getInstance()->getRunningScene());
        return scene->getLayer()->getProgress();
    }

    StubHome* home_ = nullptr;
    std::function<void()> held_;
};

TEST_F(TitleHandOverTest, TheBarFollowsChainAndHomeAndTheTitleLeavesOnlyWhenBothAreDone) {
    Director::getInstance()->runWithScene(title::TitleScene::scene());
    // A filled held_ is the sign that the chain has reached the notices.
    ASSERT_TRUE(settle([&] { return held_ != nullptr; }, 600));
    ASSERT_NE(home_, nullptr);
    EXPECT_EQ(home_->preloads, 1);
    ASSERT_NE(bar(), nullptr);

    step("the chain waits at the notices, the home scene is half loaded");
    home_->progress = 0.5f;
    steps(30);  // past the fade-in, after which the bar is fed
    const float chain = InitialTask::getInstance()->getProgress();
    EXPECT_FLOAT_EQ(chain, 11.f / 13.f);
    // The chain weighs 0.8 and the home scene 0.2: 11/13 is about 0.846, which gives 0.677 + 0.1 =
    // 0.777.
    EXPECT_FLOAT_EQ(bar()->getTarget(), chain * 0.8f + 0.5f * 0.2f);

    step("the chain ends, the home scene is still loading");
    held_();
    steps(120);
    EXPECT_TRUE(InitialTask::getInstance()->isEndInitialize());
    // With the chain at 1 and home still at 0.5 the target stops at 0.9, and 120 frames are not
    // enough to make the title leave.
    EXPECT_FLOAT_EQ(bar()->getTarget(), 0.8f + 0.1f);
    EXPECT_EQ(running(), "TitleScene");

    step("both done: the bar fills, the screen turns white, home takes over");
    home_->progress = 1.f;
    ASSERT_TRUE(settle([&] { return running() == "StubHome"; }, 300));
    EXPECT_FALSE(InitialTask::isInstance());
}

}  // namespace
