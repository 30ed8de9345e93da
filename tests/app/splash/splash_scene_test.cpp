// The splash waits for the device identifier, loads its pictures (a picture
// that fails counts as arrived), plays its section, turns white and hands
// over to the title once the title has loaded.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/services/GameServices.h"
#include "app/splash/SplashScene.h"
#include "app/transition/SceneWithPreload.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/fake_host_bridge.h"
#include "engine/host/host_bridge.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "server/Users.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/engine_fixture.h"

namespace {

using engine::Director;

class StubTitle : public SceneWithPreload {
public:
    static StubTitle* create() {
        auto* s = new StubTitle();
        return engine::finishCreate(s, s->init());
    }
    bool init() override {
        setName("StubTitle");
        return SceneWithPreload::init();
    }
    void preloadAsync() override { ++preloads; }
    float progressPreload() override { return loaded ? 1.f : 0.f; }
    bool isLoaded() override { return loaded; }
    bool loaded = false;
    int preloads = 0;
};

// A sheet naming a picture that is nowhere, and an animation with the
// splash section.
constexpr const char* kSheet =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>"
    "<key>frames</key><dict/><key>metadata</key><dict><key>textureFileName</key>"
    "<string>splash_missing.png</string></dict></dict></plist>";

class SplashSceneTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // A folder of this test's own: the cases of this suite run in
        // parallel processes.
        root_ = scratch_.path();
        ASSERT_FALSE(root_.empty());
        std::ofstream(root_ / "splash.plist") << kSheet;
        auto* files = engine::FileUtils::getInstance();
        files->setPackageRoot(root_.string() + "/");
        files->setSearchPaths({files->getWritablePath(), root_.string() + "/"});
        host_ = std::make_shared<engine::FakeHostBridge>();
        host_->setVoidMethod("Users", "getUuidAsync");
        engine::HostBridge::setCurrent(host_);
        Tovalo::Users::installStoreUuidHandler();
        GameServices::current().createTitleScene = [this]() -> SceneWithPreload* {
            title_ = StubTitle::create();
            return title_;
        };
    }
    std::string running() { return Director::getInstance()->getRunningScene()->getName(); }

    tapband_test::ScratchDir scratch_;
    std::filesystem::path root_;
    std::shared_ptr<engine::FakeHostBridge> host_;
    StubTitle* title_ = nullptr;
};

TEST_F(SplashSceneTest, MovesOnOnlyOnceTheIdentifierIsStoredAndTheTitleHasLoaded) {
    struct Case {
        const char* name;
        bool storedBefore;
        bool delivered;  // the host delivers an identifier later
    };
    for (const Case& c : {Case{"stored before", true, false}, Case{"delivered later", false, true},
                          Case{"never delivered", false, false}}) {
        SCOPED_TRACE(c.name);
        engine::UserDefault::getInstance()->deleteValueForKey(Tovalo::Users::UUID_KEY);
        if (c.storedBefore) {
            engine::UserDefault::getInstance()->setStringForKey(Tovalo::Users::UUID_KEY, "id-1");
        }
        title_ = nullptr;
        if (Director::getInstance()->getRunningScene()) {
            Director::getInstance()->replaceScene(SplashScene::scene());
        } else {
            Director::getInstance()->runWithScene(SplashScene::scene());
        }
        steps(30);
        EXPECT_EQ(running(), "SplashScene");
        if (c.delivered) {
            host_->deliverUuid("id-2");
        }
        // The picture that fails still counts: the animation starts and the
        // title preloads.
        const bool proceeds = c.storedBefore || c.delivered;
        EXPECT_EQ(waitUntil([&] { return title_ != nullptr; }, 120), proceeds);
        if (!proceeds) {
            steps(600);
            EXPECT_EQ(running(), "SplashScene");
            continue;
        }
        EXPECT_EQ(title_->preloads, 1);
        // The section, the pause and the veil pass; the splash waits for the title.
        steps(600);
        EXPECT_EQ(running(), "SplashScene");
        title_->loaded = true;
        EXPECT_TRUE(waitUntil([&] { return running() == "StubTitle"; }, 5));
    }
}

}  // namespace

namespace {

TEST_F(SplashSceneTest, BackEndsTheApplicationAndMenuOnlyLogs) {
    std::vector<std::string> lines;
    engine::setLogSink([&](const std::string& line) { lines.push_back(line); });
    Director::getInstance()->runWithScene(SplashScene::scene());
    step();
    pressMenu();
    step();
    EXPECT_FALSE(Director::getInstance()->isEnded());
    pressBack();
    step();
    engine::setLogSink(nullptr);
    EXPECT_TRUE(Director::getInstance()->isEnded());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "keyMenuClicked"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "keyBackClicked"), lines.end());
}

}  // namespace
