/*
 * Drives the result screen's digit row and banner inside a running scene and checks their layout,
 * scale, visibility and end callback. A test first writes the pictures it needs into the fixture's
 * directory, then creates the widget and moves time on in steps of 0.01 s. The banner reports its
 * end through a delegate that counts the calls.
 */
#include <gtest/gtest.h>

#include "engine/director/director.h"
#include "engine/scene/scene.h"
#include "game/play/GameStatus.h"
#include "game/result/GameResultEffect.h"
#include "game/result/GameResultNumber.h"
#include "tests/game/result/result_screen_pictures.h"
#include "tests/support/process_state.h"
#include "tests/support/scene_script.h"

using engine::Node;
using engine::Vec2;
using game::GameResultEffect;
using game::GameResultNumber;

namespace {

// The effect has to be idle already when it reports its end, so a delegate can start another
// animation from inside the callback.
struct EffectEnds : game::GameResultEffectDelegate {
    int calls = 0;
    void onEndGameResultEffect(GameResultEffect* effect) override {
        ++calls;
        EXPECT_FALSE(effect->isBusy());
    }
};

class ResultWidgetsTest : public tapband_test::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        pictures_ = std::make_unique<tapband_test::ResultPictures>();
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
    // Adding 0.5 before the cast rounds to the nearest step: 2.47 s gives 247 steps even if the
    // product falls just below 247.
    void run(double seconds) { steps(static_cast<int>(seconds * 100.0 + 0.5), 0.01); }

    std::unique_ptr<tapband_test::ResultPictures> pictures_;
    engine::Scene* scene_ = nullptr;
};

TEST_F(ResultWidgetsTest, NumberLaysItsDigitsOutFromTheHighest) {
    for (int d = 0; d <= 9; ++d) {
        char name[32];
        std::snprintf(name, sizeof name, "result_%d.png", d);
        // Digit d is 10 + d wide and 20 + d high, so a wrong picture or a wrong order changes the
        // sums below.
        pictures_->picture(name, 10 + d, 20 + d);  // every digit its own size
    }
    GameResultNumber* number = GameResultNumber::create(470);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getDigitCount(), 3);
    // The width is the sum of the digits 4, 7 and 0; the height is that of the tallest, the 7.
    EXPECT_EQ(number->getContentSize(), engine::Size(14.f + 17.f + 10.f, 27.f));
    // Tags count up from the ones digit, while the layout runs from the highest digit.
    Node* hundreds = number->getChildByTag(GameResultNumber::DIGIT_TAG_BASE + 2);
    Node* tens = number->getChildByTag(GameResultNumber::DIGIT_TAG_BASE + 1);
    Node* ones = number->getChildByTag(GameResultNumber::DIGIT_TAG_BASE);
    ASSERT_TRUE(hundreds && tens && ones);
    EXPECT_EQ(hundreds->getContentSize().width, 14.f);
    // A digit is placed by its centre: 14 / 2 = 7, then 14 + 17 / 2 = 22.5, then 31 + 10 / 2 = 36,
    // all at half the row's height.
    EXPECT_EQ(hundreds->getPosition(), Vec2(7.f, 13.5f));
    EXPECT_EQ(tens->getPosition(), Vec2(14.f + 8.5f, 13.5f));
    EXPECT_EQ(ones->getPosition(), Vec2(31.f + 5.f, 13.5f));

    step("The anchor places it, and fades reach the digits");
    number->setAnchorPoint(Vec2(0.5f, 0.f));
    number->setPosition(100.f, 50.f);
    scene_->addChild(number);
    EXPECT_EQ(number->convertToWorldSpace(Vec2()), Vec2(100.f - 41.f / 2.f, 50.f));
    number->setOpacity(0);
    EXPECT_EQ(ones->getDisplayedOpacity(), 0);

    // Zero still shows one digit instead of an empty row.
    GameResultNumber* zero = GameResultNumber::create(0);
    EXPECT_EQ(zero->getDigitCount(), 1);
    EXPECT_EQ(zero->getContentSize().width, 10.f);
}

TEST_F(ResultWidgetsTest, BannerRunsOnceAtATimeAndEndsEvenWithoutItsPicture) {
    // The genre id is the prefix of the banner's picture names.
    game::GameStatus::getInstance()->genreId = 3;
    pictures_->picture("3_result_clear.png", 36, 16);
    pictures_->picture("3_result_perfect.png", 36, 16);
    struct Case {
        int type;
        double length;
        int copies;
    };
    const Case cases[] = {{GameResultEffect::ANIM_TYPE_CLEAR, 2.5, 2},
                          {GameResultEffect::ANIM_TYPE_PURFECT, 5.0, 1},
                          {GameResultEffect::ANIM_TYPE_FULL_COMBO, 5.0, 0}};  // no picture
    for (const Case& c : cases) {
        EffectEnds ends;
        GameResultEffect* effect = GameResultEffect::create();
        effect->setDelegate(&ends);
        scene_->addChild(effect, 17, 77);
        // An unknown type is refused and leaves the effect free for the next start.
        EXPECT_FALSE(effect->startAnimation(7));
        ASSERT_TRUE(effect->startAnimation(c.type));
        EXPECT_FALSE(effect->startAnimation(c.type));
        EXPECT_EQ(static_cast<int>(effect->getChildrenCount()), c.copies);
        if (c.copies) {
            EXPECT_EQ(effect->getChildByTag(GameResultEffect::TAG_BANNER)->getScale(), 10.f);
        }
        // Stops 0.03 s short of the end; the 0.05 s further down then crosses it, for example from
        // 2.47 s to 2.52 s.
        run(c.length - 0.03);
        EXPECT_EQ(ends.calls, 0);
        if (c.copies) {
            // Scaled down to its resting size and gone before the end.
            Node* banner = effect->getChildByTag(GameResultEffect::TAG_BANNER);
            EXPECT_NEAR(banner->getScale(), 1.8f, 1e-3);
            EXPECT_FALSE(banner->isVisible());
        }
        run(0.05);
        EXPECT_EQ(ends.calls, 1);
        EXPECT_TRUE(effect->startAnimation(c.type));  // free again
        // The effect was started again and still has ends as its delegate, which dies with this
        // round of the loop, so it leaves the scene first.
        effect->removeFromParent();
    }
}

}  // namespace
