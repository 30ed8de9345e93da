// The menu drawn for real: the fold line, the dim cover and the medal panel.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "app/menu/MenuLayer.h"
#include "app/services/GameServices.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/gl_context.h"

namespace {

using engine::Color4B;

// Compares red, green and blue only; alpha is left out. Each channel may be off by up to tol, the
// limit included.
bool near(const Color4B& got, const Color4B& want, int tol = 2) {
    auto d = [](int a, int b) { return a > b ? a - b : b - a; };
    return d(got.r, want.r) <= tol && d(got.g, want.g) <= tol && d(got.b, want.b) <= tol;
}

struct Catalogue : GameCatalogue {
    int getMedalNum(int type) override { return (type + 1) * 7; }
    void calcGameResult() override {}
};

class MenuGLTest : public tapband_test::GLTest {
protected:
    // The surface has the size of the design page, so the points used for touches serve as pixel
    // positions too.
    MenuGLTest() : GLTest(384, 683) {}
    void SetUp() override {
        GLTest::SetUp();
        // A skip in the base set-up returns only from that function, so without this check the
        // rest would run with no GL context.
        if (IsSkipped()) {
            return;
        }
        if (!std::filesystem::is_directory(std::string(TAPBAND_PACKAGE_DIR) + "/images")) {
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setPackageRoot(TAPBAND_PACKAGE_DIR);
        files->setSearchPaths({"images"});
        files->setSearchResolutionsOrder({"iPhone"});
        files->purgeCachedEntries();
        engine::UserDefault::getInstance()->setFilePath(dir_.path() + "/settings.txt");
        for (const char* sheet : {"menu.plist", "medal.plist", "number_w.plist"}) {
            ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet));
        }
        GameServices::current().catalogue = std::make_shared<Catalogue>();
        engine::Scene* scene = engine::Scene::create();
        // Added before the menu and so drawn under it: a white ground makes the blended colours
        // below predictable.
        scene->addChild(engine::LayerColor::create(Color4B(255, 255, 255, 255)));
        menu_ = MenuLayer::create();
        for (int type : {11, 12, 9, 0, 10, 4}) {
            menu_->addMenuButton(type);
        }
        scene->addChild(menu_);
        engine::Director::getInstance()->runWithScene(scene);
        menu_->showButton();
        steps(60);
    }
    tapband_test::ScratchDir dir_;
    MenuLayer* menu_ = nullptr;
};

TEST_F(MenuGLTest, TheFoldFollowsTheFingerAndTheOpenMenuDimsTheScreenUnderItsPanel) {
    const Color4B white(255, 255, 255, 255);
    EXPECT_TRUE(near(tapband_test::readPixel(20, 150), white));

    // 20 points along the fold from the corner towards the finger.
    host().touchDown(1, {364.f, 663.f});
    host().touchMove(1, {320.f, 610.f});
    step();
    // The finger is 64 left of and 73 below the corner, 97.1 points away and so just short of
    // opening the menu. Scaled to 20 points, that is about (13.2, 15.0), which puts the sample at
    // pixel (370, 667).
    const engine::Vec2 d = engine::Vec2(320.f - 384.f, 610.f - 683.f);
    const float o = std::hypot(d.x, d.y);
    const engine::Vec2 onLine = engine::Vec2(384.f, 683.f) + d * (20.f / o);
    EXPECT_TRUE(
        near(tapband_test::readPixel(static_cast<int>(onLine.x), static_cast<int>(onLine.y)),
             Color4B(102, 51, 0, 255), 12));
    host().touchUp(1, {320.f, 610.f});
    step();
    EXPECT_FALSE(menu_->isOpen());

    menu_->openMenu();
    steps(90);
    // Half of (10, 0, 10) over white, and the panel nearly white over that.
    EXPECT_TRUE(near(tapband_test::readPixel(20, 150), Color4B(133, 128, 133, 255), 6));
    // The dimmed white is 127.5 + 5 = 132.5 in red and blue and 127.5 in green. Nine tenths of
    // white over that gives about 242.8 and 242.3.
    EXPECT_TRUE(near(tapband_test::readPixel(60, 60), Color4B(243, 242, 243, 255), 6));
}

}  // namespace
