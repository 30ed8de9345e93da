/*
 * Draws the curtain into a 96 by 96 GL window and reads pixels back to check what ends up on the
 * screen. The fixture lays a green layer under a tutorial curtain at the window's centre, with
 * small pictures written to a directory of its own. The single test covers the screen with
 * openAnimation, checks that a still curtain costs no new drawing, then uncovers it with
 * closeAnimation. Each stage starts from the state the one before it left, so their order matters.
 */
#include <gtest/gtest.h>

#include "app/transition/EyeCatchLayer.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "tests/game/result/result_screen_pictures.h"
#include "tests/support/gl_context.h"
#include "tests/support/process_state.h"

using engine::Color4B;

namespace {

struct Opened : EyeCatchLayerDelegate {
    int opened = 0;
    void didEndOpenAnimation(EyeCatchLayer*) override { ++opened; }
};

// Each colour channel may be off by tol on its own, and alpha is ignored. With the default of 18,
// a red of 237 still passes for 255, but 236 does not.
bool near(const Color4B& got, int r, int g, int b, int tol = 18) {
    auto d = [](int x, int y) { return x > y ? x - y : y - x; };
    return d(got.r, r) <= tol && d(got.g, g) <= tol && d(got.b, b) <= tol;
}

// The curtain drawn for real: the hole must cut through to the screen below,
// and the texture must come out the right way up.
class EyeCatchGLTest : public tapband_test::GLTest {
protected:
    EyeCatchGLTest() : GLTest(96, 96) {}
    void SetUp() override {
        GLTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to check for
        // it and stop too.
        if (IsSkipped()) {
            return;
        }
        pictures_ = std::make_unique<tapband_test::ResultPictures>();
        pictures_->picture("kiro_timemachine.png", 8, 8);
        pictures_->picture("loading_C_1.png", 10, 10);
        const engine::Image blue =
            tapband_test::makePicture(10, 4, [](int, int) { return Color4B(0, 0, 255, 255); });
        ASSERT_TRUE(blue.saveToFile(pictures_->dir().file("tutorial_play_mess.png")));
        engine::UserDefault::getInstance()->setFilePath(pictures_->dir().file("settings.txt"));

        engine::Scene* scene = engine::Scene::create();
        scene->addChild(engine::LayerColor::create(Color4B(0, 200, 0, 255)));
        curtain_ = EyeCatchLayer::create({.tap = false, .tutorial = true, .timingSetting = false});
        // The curtain is given the address of a fixture member, which lives until after TearDown
        // has reset the scenes.
        curtain_->setDelegate(&opened_);
        curtain_->setPosition(48.f, 48.f);
        scene->addChild(curtain_, 23);
        engine::Director::getInstance()->runWithScene(scene);
        step();
    }
    void TearDown() override {
        // The pictures' directory goes only once the scenes holding them have.
        tapband_test::resetProcessState();
        pictures_.reset();
        GLTest::TearDown();
    }
    std::unique_ptr<tapband_test::ResultPictures> pictures_;
    EyeCatchLayer* curtain_ = nullptr;
    Opened opened_;
};

TEST_F(EyeCatchGLTest, CoversWithItsColourAndRevealsThroughTheHole) {
    // Opening starts with the hole at 23 times its size: the 8 pixel picture then spans 184, well
    // over the 96 of the window.
    curtain_->openAnimation();
    step();
    step("The hole is far larger than the window: the screen still shows");
    EXPECT_TRUE(near(tapband_test::readPixel(2, 2), 0, 200, 0));
    ASSERT_TRUE(waitUntil([&] { return opened_.opened == 1; }, 60 * 5));
    step();
    EXPECT_TRUE(near(tapband_test::readPixel(2, 2), 255, 130, 0));
    EXPECT_TRUE(near(tapband_test::readPixel(93, 93), 255, 130, 0));
    step("The loading character in the middle, its message above it and not below");
    EXPECT_TRUE(near(tapband_test::readPixel(48, 48), 200, 80, 40));
    EXPECT_TRUE(near(tapband_test::readPixel(63, 73), 0, 0, 255));
    // Heights 73 and 23 both lie 25 from the centre at 48, so a message drawn upside down about
    // the centre would fail this check and the one before.
    EXPECT_TRUE(near(tapband_test::readPixel(63, 23), 255, 130, 0));

    step("A still curtain is not rendered again; a changed one is, at once");
    // The sprite's own animation would keep changing the curtain, so it must stop before the draw
    // calls of a still frame are counted.
    curtain_->getLoadingSprite()->stopAllActions();
    steps(2);
    const uint32_t still = renderer()->drawCallsLastFrame();
    step();
    EXPECT_EQ(renderer()->drawCallsLastFrame(), still);
    EXPECT_TRUE(near(tapband_test::readPixel(2, 2), 255, 130, 0));
    curtain_->getColorLayer()->setVisible(false);
    step();
    EXPECT_GT(renderer()->drawCallsLastFrame(), still);
    EXPECT_TRUE(near(tapband_test::readPixel(2, 2), 0, 200, 0));
    // The reveal checks below look for orange at the corner, so the colour has to be back first.
    curtain_->getColorLayer()->setVisible(true);

    curtain_->closeAnimation();
    steps(30);
    step("Half way the hole has opened in the middle only");
    EXPECT_TRUE(near(tapband_test::readPixel(48, 48), 0, 200, 0));
    EXPECT_TRUE(near(tapband_test::readPixel(1, 1), 255, 130, 0));
    // 30 + 1 + 32 makes 63 frames, just past the one second the reveal takes at 60 frames a
    // second.
    steps(32);
    EXPECT_TRUE(near(tapband_test::readPixel(1, 1), 0, 200, 0));
    EXPECT_TRUE(near(tapband_test::readPixel(94, 94), 0, 200, 0));
}

}  // namespace
