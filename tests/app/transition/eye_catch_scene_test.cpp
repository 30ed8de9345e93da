/*
 * Checks the curtain's timing, look and callbacks frame by frame, without reading pixels. Here
 * openAnimation covers the screen by shrinking the hole to nothing, and closeAnimation reveals it
 * by growing the hole again. The fixture puts each curtain into one running scene and collects its
 * reports in events_, while run() turns seconds into frames of 1/100 s. The tests stop a little
 * before and a little after each expected moment, so a report that comes early, late or twice is
 * caught.
 */
#include <gtest/gtest.h>

#include "app/transition/EyeCatchLayer.h"
#include "engine/director/director.h"
#include "engine/platform/user_default.h"
#include "engine/scene/scene.h"
#include "tests/game/result/result_screen_pictures.h"
#include "tests/support/process_state.h"
#include "tests/support/scene_script.h"

using engine::Color4B;
using engine::Node;

namespace {

// Counts both reports and remembers the sender, so a test can tell a missing report from a
// repeated one.
struct CurtainEvents : EyeCatchLayerDelegate {
    int opened = 0;
    int closed = 0;
    EyeCatchLayer* last = nullptr;
    void didEndOpenAnimation(EyeCatchLayer* curtain) override {
        ++opened;
        last = curtain;
    }
    void didEndCloseAnimation(EyeCatchLayer* curtain) override {
        ++closed;
        last = curtain;
    }
};

enum class Kind { TUTORIAL_TAP, TUTORIAL_PLAY, TIMING, TAP, PLAY };

class EyeCatchTest : public tapband_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        pictures_ = std::make_unique<tapband_test::ResultPictures>();
        pictures_->curtain();
        engine::UserDefault::getInstance()->setFilePath(pictures_->dir().file("settings.txt"));
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }
    void TearDown() override {
        // The pictures' directory goes only once the scenes holding them have.
        tapband_test::resetProcessState();
        pictures_.reset();
        SceneTest::TearDown();
    }
    // Turns a kind into the three flags the curtain takes. TUTORIAL_TAP sets both tutorial and
    // tap, while PLAY sets none of them.
    static EyeCatchLayer::S_GAME_KIND loading(Kind kind) {
        EyeCatchLayer::S_GAME_KIND look;
        look.tutorial = kind == Kind::TUTORIAL_TAP || kind == Kind::TUTORIAL_PLAY;
        look.timingSetting = kind == Kind::TIMING;
        look.tap = kind == Kind::TAP || kind == Kind::TUTORIAL_TAP;
        return look;
    }
    EyeCatchLayer* curtain(Kind kind) {
        EyeCatchLayer* layer = EyeCatchLayer::create(loading(kind));
        EXPECT_NE(layer, nullptr);
        layer->setDelegate(&events_);
        // Half of the 384 by 683 size the curtain is expected to have.
        layer->setPosition(192.f, 341.5f);
        scene_->addChild(layer, 23, 121);
        return layer;
    }
    // Frames of 1/100 s, so times land on whole frames.
    void run(double seconds) { steps(static_cast<int>(seconds * 100.0 + 0.5), 0.01); }

    std::unique_ptr<tapband_test::ResultPictures> pictures_;
    engine::Scene* scene_ = nullptr;
    CurtainEvents events_;
};

TEST_F(EyeCatchTest, ColourHoldAndMessageFollowTheKindOfGame) {
    struct Case {
        Kind kind;
        Color4B color;
        double hold;
        bool message;
    };
    const Case cases[] = {
        {Kind::TUTORIAL_TAP, Color4B(255, 130, 0, 255), 3.0, true},
        {Kind::TUTORIAL_PLAY, Color4B(255, 130, 0, 255), 3.0, true},
        {Kind::TIMING, Color4B(140, 200, 50, 255), 3.0, true},
        {Kind::TAP, Color4B(3, 144, 235, 255), 0.1, false},
        {Kind::PLAY, Color4B(255, 125, 170, 255), 0.1, false},
    };
    for (const Case& c : cases) {
        // Clears the counts of the previous kind. The object stays in place, so the address handed
        // to each curtain remains good.
        events_ = CurtainEvents();
        EyeCatchLayer* layer = curtain(c.kind);
        Node* color = layer->getColorLayer();
        ASSERT_NE(color, nullptr);
        EXPECT_EQ(color->getColor(), engine::Color3B(c.color.r, c.color.g, c.color.b));
        EXPECT_EQ(color->getOpacity(), 255);
        EXPECT_EQ(layer->getContentSize(), engine::Size(384.f, 683.f));
        ASSERT_NE(layer->getLoadingSprite(), nullptr);
        EXPECT_EQ(layer->getLoadingSprite()->getChildByTag(EyeCatchLayer::TAG_MESSAGE) != nullptr,
                  c.message);

        layer->openAnimation();
        Node* hole = layer->getHole();
        ASSERT_NE(hole, nullptr);
        // The hole starts mirrored in x, hence the minus sign, and at full size in both
        // directions.
        EXPECT_EQ(hole->getScaleX(), -23.f);
        EXPECT_EQ(hole->getScaleY(), 23.f);
        // Shutting takes 1 s and the hold follows, so this stops two frames before the report: at
        // 3.98 s for a hold of 3, at 1.08 s for a hold of 0.1.
        run(1.0 + c.hold - 0.02);
        EXPECT_EQ(hole->getScaleY(), 0.f);  // shut, then held
        EXPECT_EQ(events_.opened, 0);
        run(0.04);
        EXPECT_EQ(events_.opened, 1);
        EXPECT_EQ(events_.last, layer);
        // Once covered, the hole is hidden while the colour and the display node stay, so the
        // screen remains closed until someone reveals it.
        EXPECT_FALSE(hole->isVisible());
        EXPECT_TRUE(color->isVisible());
        EXPECT_TRUE(layer->getChildByTag(EyeCatchLayer::TAG_DISPLAY)->isVisible());
        run(2.0);
        EXPECT_EQ(events_.opened, 1);
        EXPECT_EQ(events_.closed, 0);
        // The scene is shared by all the cases, so each curtain has to leave before the next one
        // is added under the same tag.
        layer->removeFromParent();
    }
}

TEST_F(EyeCatchTest, RevealGrowsTheHoleAndReportsAfterOneSecond) {
    EyeCatchLayer* layer = curtain(Kind::TUTORIAL_PLAY);
    // A reveal works without a cover before it, since the hole is set to scale 0 at the start.
    layer->closeAnimation();
    Node* hole = layer->getHole();
    ASSERT_NE(hole, nullptr);
    EXPECT_TRUE(hole->isVisible());
    EXPECT_EQ(hole->getScale(), 0.f);
    run(0.5);
    EXPECT_GT(hole->getScale(), 0.f);
    // Steady growth would have reached 11.5 by half time, so a smaller scale shows the slow start.
    EXPECT_LT(hole->getScale(), 23.f * 0.5f);  // easing in: slow at first
    run(0.48);
    EXPECT_EQ(events_.closed, 0);
    // 0.5 + 0.48 + 0.04 is 1.02 s, two frames past the end of the reveal.
    run(0.04);
    EXPECT_EQ(events_.closed, 1);
    EXPECT_NEAR(hole->getScale(), 23.f, 1e-3);
    run(1.0);
    EXPECT_EQ(events_.closed, 1);
    EXPECT_EQ(events_.opened, 0);
}

TEST_F(EyeCatchTest, CoveringWithoutTheHolePictureStillReports) {
    std::filesystem::remove(pictures_->dir().file("kiro_timemachine.png"));
    // File lookups may be remembered, so they are dropped after the picture is deleted and before
    // the curtain looks for it.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    EyeCatchLayer* layer = curtain(Kind::PLAY);
    EXPECT_EQ(layer->getHole(), nullptr);
    layer->openAnimation();
    // 1 s to cover, the 0.1 s hold of PLAY and two frames to spare: the timing is the same with no
    // hole to animate.
    run(1.12);
    EXPECT_EQ(events_.opened, 1);
    layer->closeAnimation();
    run(1.02);
    EXPECT_EQ(events_.closed, 1);
}

}  // namespace
