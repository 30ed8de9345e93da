/*
 * Runs GameApp, the preload switch, the cover layer and the white in-between scene against a real
 * Director, with frames advanced by hand and time taken from the fixture's clock. Scenes come from
 * callbacks set on the application's services, so a test decides which scene is created and counts
 * how often. TestScene reports itself loaded only once a test sets its flag, which holds a switch
 * open for as long as needed. The running scene is read only after a step, because a requested
 * scene change takes effect with a frame.
 */
#include <gtest/gtest.h>

#include "app/shell/GameApp.h"
#include "app/transition/BaseCoverColorLayer.h"
#include "app/transition/GameNextSceneBlancScene.h"
#include "app/transition/ScenePreloadSwitch.h"
#include "app/transition/SceneWithPreload.h"
#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "engine/host/fake_host_bridge.h"
#include "engine/host/host_bridge.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/file_utils.h"
#include "tests/engine/render/render_fixtures.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/scene_script.h"

namespace {

using engine::Director;

// A scene that finishes loading when the test says so.
class TestScene : public SceneWithPreload, public DevicePauseHandler {
public:
    static TestScene* create() {
        auto* s = new TestScene();
        return engine::finishCreate(s, s->init());
    }
    void preloadAsync() override { ++preloadCalls; }
    // Jumps from 0 to 1 on the same flag as isLoaded, so the two answers cannot disagree.
    float progressPreload() override { return loaded ? 1.f : 0.f; }
    bool isLoaded() override { return loaded; }
    void onPauseDevice() override { ++devicePauses; }
    bool loaded = false;
    int preloadCalls = 0;
    int devicePauses = 0;
};

class GameAppTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Exactly twice the 384 x 683 design size that the launch test expects: 768 / 2 and 1366 /
        // 2.
        host().setFrameSize(768, 1366);
        // A folder per case: the cases run in parallel and each writes settings there.
        engine::FileUtils::getInstance()->setWritablePath(dir_.path() + "/");
    }
    tapband_test::TempDir dir_;
};

TEST_F(GameAppTest, LaunchSetsUpFilesResolutionAndFirstScene) {
    GameApp app;
    bool dbOpened = false;
    app.services().openMusicDatabase = [&] { dbOpened = true; };
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    step();
    EXPECT_TRUE(dbOpened);
    auto* files = engine::FileUtils::getInstance();
    const auto& paths = files->getSearchPaths();
    // Stops here on a wrong count, since the loop below indexes up to paths[6].
    ASSERT_EQ(paths.size(), 7u);
    EXPECT_EQ(paths[0], files->getWritablePath());
    const char* rest[] = {"musics/", "images/", "SE/", "splash/", "string/", "only_android/"};
    // The list is shifted by one because the writable path comes first: rest[0] is compared with
    // paths[1], rest[5] with paths[6]. The order of the folders is part of the check.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(paths[i + 1], files->getPackageRoot() + rest[i]);
    }
    EXPECT_EQ(files->getSearchResolutionsOrder(), std::vector<std::string>{"iPhoneRetina/"});
    EXPECT_FLOAT_EQ(Director::getInstance()->getContentScaleFactor(), 2.f);
    EXPECT_EQ(host().view()->getDesignResolutionSize(), engine::Size(384, 683));
    EXPECT_EQ(host().view()->getResolutionPolicy(), engine::ResolutionPolicy::SHOW_ALL);
    EXPECT_DOUBLE_EQ(Director::getInstance()->getAnimationInterval(), 1.0 / 60.0);
    EXPECT_EQ(Director::getInstance()->getRunningScene()->getName(), "SplashScene");
}

TEST_F(GameAppTest, ReturnAfterMoreThan300SecondsRestartsUnlessStartupTasksLive) {
    struct Case {
        double away;
        // The first two rows sit one second either side of the 300 second limit. The third repeats
        // the long absence with a startup task alive, which alone must prevent the restart.
        bool tasksAlive;
        bool restarts;
    } cases[] = {{299, false, false}, {301, false, true}, {301, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        // Each row launches its own application, so the running scene of the previous row must not
        // carry over into it.
        Director::getInstance()->reset();
        GameApp app;
        app.services().isStartupTaskAlive = [&] { return c.tasksAlive; };
        TestScene* first = nullptr;
        int created = 0;
        app.services().createFirstScene = [&]() -> SceneWithPreload* {
            ++created;
            first = TestScene::create();
            return first;
        };
        app.applicationDidFinishLaunching();
        step();
        engine::Scene* before = Director::getInstance()->getRunningScene();
        app.applicationDidEnterBackground();
        EXPECT_FALSE(Director::getInstance()->isAnimating());
        EXPECT_EQ(first->devicePauses, 1);  // the running scene hears of the pause
        // The time has to pass between the two calls, as the absence is what lies between entering
        // the background and returning.
        clock_->advanceSeconds(c.away);
        app.applicationWillEnterForeground();
        EXPECT_TRUE(Director::getInstance()->isAnimating());
        step();
        // The launch accounts for one creation; a second one can only come from the restart.
        EXPECT_EQ(created, c.restarts ? 2 : 1);
        // The old pointer is compared but not dereferenced, since a restart may already have
        // released that scene.
        EXPECT_EQ(Director::getInstance()->getRunningScene() != before, c.restarts);
    }
}

TEST_F(GameAppTest, SecondSwitchRequestWhilePendingIsIgnored) {
    Director::getInstance()->runWithScene(TestScene::create());
    step();
    ScenePreloadSwitch sw;
    TestScene* a = TestScene::create();
    engine::RefPtr<TestScene> keepB(TestScene::create());  // outlives the frames below
    TestScene* b = keepB.get();
    EXPECT_TRUE(sw.request(a));
    EXPECT_FALSE(sw.request(b));  // a double tap on the retry button
    // The accepted request starts the preload at once, before any frame or poll, while the refused
    // one must not start loading its scene at all.
    EXPECT_EQ(a->preloadCalls, 1);
    EXPECT_EQ(b->preloadCalls, 0);
    step();
    EXPECT_FALSE(sw.poll());  // not loaded yet: nothing changes
    a->loaded = true;
    // This poll finds the scene loaded and hands it to the Director; the step after it makes that
    // scene the running one.
    EXPECT_TRUE(sw.poll());
    step();
    EXPECT_EQ(Director::getInstance()->getRunningScene(), a);
    EXPECT_FALSE(sw.pending());
    EXPECT_TRUE(sw.request(b));  // a new request after the switch counts again
}

}  // namespace

namespace {

TEST_F(GameAppTest, HostEntryPointsReachTheApplication) {
    auto fake = std::make_shared<engine::FakeHostBridge>();
    fake->setVoidMethod("TovaloActivity", "fromNative_setKeepScreen");
    engine::HostBridge::setCurrent(fake);
    {
        // The inner block destroys the application while the fake bridge is still current; the
        // bridge is cleared only afterwards.
        GameApp app;
        std::vector<std::string> order;
        app.services().stopSampleMusic = [&] { order.push_back("stop sample"); };
        app.services().notifyBrowserClosed = [&] { order.push_back("browser closed"); };
        app.applicationDidFinishLaunching();
        step();
        auto* native = engine::NativeEntryPoints::getInstance();

        native->nativeResumePlayScene();
        // Both callbacks write to one list, so this checks their order as well: the sample stops
        // before the browser notice.
        EXPECT_EQ(order, (std::vector<std::string>{"stop sample", "browser closed"}));

        native->nativeStopApplication();
        EXPECT_FALSE(Director::getInstance()->isAnimating());
        // The stop above left the animation off, so it is switched on again before the restart is
        // tried.
        Director::getInstance()->startAnimation();

        app.Restart();  // the restart turns keep-screen-on off first
        auto calls = fake->callsOf("TovaloActivity", "fromNative_setKeepScreen");
        // Counts every call since the fake was installed, so the launch itself must not have used
        // this method.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(std::get<bool>(calls[0].args.at(0)), false);

        native->nativeShutdown();
        EXPECT_TRUE(Director::getInstance()->isEnded());
    }
    engine::HostBridge::setCurrent(nullptr);
}

}  // namespace

namespace {

TEST_F(GameAppTest, CoverLaidOverAScreenBlocksItsMenus) {
    auto* scene = engine::Scene::create();
    int taps = 0;
    auto* item = engine::MenuItem::create([&](engine::Ref*) { ++taps; });
    item->setContentSize(engine::Size(100, 100));
    item->setPosition(50, 50);
    auto* menu = engine::Menu::createWithItem(item);
    menu->setPosition(0, 0);
    scene->addChild(menu);
    Director::getInstance()->runWithScene(scene);
    step();
    // Proves that the tap reaches the item while nothing covers it. Without this, the unchanged
    // count further down could just mean that the tap missed.
    tapband_test::tap(engine::Vec2(50, 50));
    EXPECT_EQ(taps, 1);

    bool coverTapped = false;
    auto* cover = BaseCoverColorLayer::create();
    cover->setOnTap([&] { coverTapped = true; });
    scene->addChild(cover);
    step();
    tapband_test::tap(engine::Vec2(50, 50));
    EXPECT_EQ(taps, 1);  // same priority, but the cover came later: it wins
    EXPECT_TRUE(coverTapped);
}

}  // namespace

namespace {

// The game scene's answer to a device pause: leave through the white scene.
class PausingGame : public TestScene {
public:
    // Hides the inherited create, which would build a plain TestScene without the pause answer
    // below.
    static PausingGame* create() {
        auto* s = new PausingGame();
        return engine::finishCreate(s, s->init());
    }
    // The base call keeps the pause counter right; the replacement is then only requested, and
    // shows with the next frame.
    void onPauseDevice() override {
        TestScene::onPauseDevice();
        Director::getInstance()->replaceScene(game::GameNextSceneBlancScene::create());
    }
};

TEST_F(GameAppTest, DevicePauseDuringAGameEndsOnMusicSelect) {
    GameApp app;
    TestScene* musicSelect = nullptr;
    app.services().createFirstScene = [] { return PausingGame::create(); };
    app.services().createHomeScene = [&]() -> SceneWithPreload* {
        musicSelect = TestScene::create();
        return musicSelect;
    };
    app.applicationDidFinishLaunching();
    step();
    app.applicationDidEnterBackground();
    // Far below the 300 second limit, so the return itself restarts nothing and the scene change
    // must come from the pause handler.
    clock_->advanceSeconds(5);
    app.applicationWillEnterForeground();
    step();
    ASSERT_NE(
        dynamic_cast<game::GameNextSceneBlancScene*>(Director::getInstance()->getRunningScene()),
        nullptr);
    ASSERT_NE(musicSelect, nullptr);
    // The white scene has asked for the home scene and begun its preload, once, although it is not
    // loaded yet.
    EXPECT_EQ(musicSelect->preloadCalls, 1);
    steps(3);  // white while music select loads
    EXPECT_NE(Director::getInstance()->getRunningScene(), musicSelect);
    // Three frames with the flag off left the white scene up; with it on, two are enough to reach
    // music select.
    musicSelect->loaded = true;
    steps(2);
    EXPECT_EQ(Director::getInstance()->getRunningScene(), musicSelect);
}

}  // namespace
