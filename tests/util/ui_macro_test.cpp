/*
 * Checks the helpers that build sprites, buttons and rows of digits from picture names. The
 * fixture loads a sprite sheet into the frame cache, writes loose PNG files beside it and starts a
 * scene, so a name may exist as a frame, as a file, as both or not at all. Sizes tell the tests
 * which picture was used: 8 wide for the plain.png frame, 12 for loose.png, 400 for grid.png and
 * 10 + d for digit d. Texture cache contents, child nodes and texture rectangles are then read
 * back directly.
 */
#include "util/UI_Macro.h"

#include <gtest/gtest.h>

#include "engine/director/director.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "tests/engine/render/render_fixtures.h"
#include "tests/support/engine_fixture.h"
#include "util/CommonNumber.h"

using engine::Sprite;
using engine::SpriteFrameCache;
using engine::TextureCache;
using util::UI_Macro;

namespace {

// Ignores the coordinates, so the pictures differ in size only, which is what the tests compare.
engine::Color4B opaque(int, int) {
    return engine::Color4B(10, 20, 30, 255);
}

class UIMacroTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* fu = engine::FileUtils::getInstance();
        fu->setSearchPaths({dir_.path()});
        fu->purgeCachedEntries();
        tapband_test::writeSheet(dir_, "sheet", 2);
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs on
        // half-prepared pictures.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet.plist"));
        // A loose file with the same name as a frame, and loose pictures.
        ASSERT_TRUE(tapband_test::makePicture(20, 20, opaque).saveToFile(dir_.file("plain.png")));
        ASSERT_TRUE(tapband_test::makePicture(400, 200, opaque).saveToFile(dir_.file("grid.png")));
        ASSERT_TRUE(tapband_test::makePicture(12, 9, opaque).saveToFile(dir_.file("loose.png")));
        // A different width for each digit lets the layout test recognise a digit, and add up a
        // row, by width alone.
        for (int d = 0; d < 10; ++d) {
            char name[32];
            std::snprintf(name, sizeof name, "number_w_%d.png", d);
            ASSERT_TRUE(tapband_test::makePicture(10 + d, 20, opaque).saveToFile(dir_.file(name)));
        }
        scene_ = engine::Scene::create();
        // The cross-fade test puts its sprite into this scene and counts frames, so the scene has
        // to be running first.
        engine::Director::getInstance()->runWithScene(scene_);
        step();
    }
    tapband_test::TempDir dir_;
    engine::Scene* scene_ = nullptr;
};

}  // namespace

TEST_F(UIMacroTest, FramesWinOverFiles) {
    Sprite* s = UI_Macro::createSprite("plain.png");
    ASSERT_NE(s, nullptr);
    EXPECT_FLOAT_EQ(s->getContentSize().width, 8.f);  // the sheet frame, not the 20 x 20 file
    EXPECT_EQ(UI_Macro::getSpriteFrame("plain.png"),
              SpriteFrameCache::getInstance()->spriteFrameByName("plain.png"));
    // The numbers are z-order 3 and then tag 7.
    Sprite* loose = UI_Macro::createSprite("loose.png", 3, 7, scene_);
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(scene_->getChildByTag(7), loose);
    EXPECT_EQ(loose->getZOrder(), 3);
    EXPECT_EQ(UI_Macro::createSprite("missing.png"), nullptr);
    // Naming a parent does not change the outcome for a missing picture: the result is still null.
    EXPECT_EQ(UI_Macro::createSprite("missing.png", 5, scene_), nullptr);
}

TEST_F(UIMacroTest, FileLookupAndSheetTexture) {
    // The contents are no pictures at all, so the lookup has to decide by name without decoding.
    tapband_test::writeFile(dir_.file("only.jpg"), "x");
    tapband_test::writeFile(dir_.file("both.jpg"), "x");
    tapband_test::writeFile(dir_.file("both.png"), "x");
    // The name is both input and output: a bare name gains the extension that was found, with .png
    // preferred to .jpg, and stays as it was when nothing matches.
    struct Case {
        std::string in;
        bool found;
        std::string out;
    } cases[] = {{"only", true, "only.jpg"},
                 {"both", true, "both.png"},
                 {"loose.png", true, "loose.png"},
                 {"none", false, "none"}};
    for (const Case& c : cases) {
        // A copy, because getFileExist rewrites its argument.
        std::string name = c.in;
        EXPECT_EQ(UI_Macro::getFileExist(name), c.found) << c.in;
        EXPECT_EQ(name, c.out);
    }
    EXPECT_EQ(UI_Macro::getUseTexture("sheet.plist"), "sheet.png");
    EXPECT_EQ(UI_Macro::getUseTexture("missing.plist"), "");
}

TEST_F(UIMacroTest, LoosePicturesDoNotStayInTheTextureCache) {
    auto* cache = TextureCache::getInstance();
    // The reference keeps the frame alive for the checks; its picture must not have been left in
    // the texture cache under its name.
    engine::RefPtr<engine::SpriteFrame> frame = UI_Macro::getSpriteFrame("loose.png");
    ASSERT_TRUE(frame);
    EXPECT_FLOAT_EQ(frame->getRect().size.width, 12.f);
    EXPECT_EQ(cache->textureForKey("loose.png"), nullptr);

    Sprite* s = UI_Macro::createSprite("plain.png", 1, scene_);
    ASSERT_TRUE(UI_Macro::updateSprite(s, "grid.png", false, 0.f));
    EXPECT_EQ(cache->textureForKey("grid.png"), nullptr);
    // The sprite was 8 wide as a frame, so its size has to follow the new picture.
    EXPECT_FLOAT_EQ(s->getContentSize().width, 400.f);
    EXPECT_FALSE(s->isTextureRectRotated());

    // A picture that was cached beforehand is shared and stays cached; only those loaded for a
    // single use are dropped.
    engine::RefPtr<engine::Texture2D> kept = cache->addImage("loose.png");  // cached before
    ASSERT_TRUE(UI_Macro::updateSprite(s, "loose.png", false, 0.f));
    EXPECT_EQ(cache->textureForKey("loose.png"), kept.get());
    EXPECT_EQ(s->getTexture(), kept.get());

    // Going from a whole picture back to a rotated frame must bring the rotation flag back with
    // it.
    ASSERT_TRUE(UI_Macro::updateSprite(s, "rot.png", false, 0.f));  // a frame again
    EXPECT_TRUE(s->isTextureRectRotated());
    EXPECT_FALSE(UI_Macro::updateSprite(nullptr, "rot.png", false, 0.f));
}

TEST_F(UIMacroTest, MissingPictureKeepsTheOldOneButStillCrossFades) {
    Sprite* s = UI_Macro::createSprite("loose.png", 1, scene_);
    engine::Texture2D* before = s->getTexture();
    // False reports the missing picture, yet the cross-fade still runs: a copy of the old look is
    // added as the sprite's only child.
    EXPECT_FALSE(UI_Macro::updateSprite(s, "missing.png", true, 0.5f));
    EXPECT_EQ(s->getTexture(), before);
    ASSERT_EQ(s->getChildrenCount(), 1u);
    auto* copy = s->getChildren()[0];
    EXPECT_FLOAT_EQ(copy->getPosition().x, 6.f);  // centred in the 12 x 9 sprite
    EXPECT_FLOAT_EQ(copy->getPosition().y, 4.5f);
    // 15 frames are half of the 0.5 s fade, so the copy is partly transparent; 20 more pass its
    // end, and the copy has removed itself.
    steps(15);
    EXPECT_LT(copy->getOpacity(), 255);
    steps(20);
    EXPECT_EQ(s->getChildrenCount(), 0u);
}

TEST_F(UIMacroTest, DivideSpriteUV) {
    Sprite* s = UI_Macro::createSprite("grid.png");
    // The arguments are column, column count, row and row count. A count of zero, first for
    // columns and then for rows, leaves the rectangle at its full 400 width instead of dividing by
    // zero.
    UI_Macro::devideSpriteUV(s, 1, 0, 0, 2);
    UI_Macro::devideSpriteUV(s, 1, 4, 0, 0);
    EXPECT_FLOAT_EQ(s->getTextureRect().size.width, 400.f);
    // Column 1 of 4 and row 0 of 2: cells are 400 / 4 by 200 / 2, so the origin is (100, 0) and
    // the size 100 x 100.
    UI_Macro::devideSpriteUV(s, 1, 4, 0, 2);
    const engine::Rect r = s->getTextureRect();
    EXPECT_FLOAT_EQ(r.origin.x, 100.f);
    EXPECT_FLOAT_EQ(r.origin.y, 0.f);
    EXPECT_FLOAT_EQ(r.size.width, 100.f);
    EXPECT_FLOAT_EQ(r.size.height, 100.f);
    // The content size stays that of the whole picture, so layout does not move; the cell is
    // centred in it, (400 - 100) / 2 = 150 from the left.
    EXPECT_FLOAT_EQ(s->getContentSize().width, 400.f);
    EXPECT_FLOAT_EQ(s->getContentSize().height, 200.f);
    EXPECT_FLOAT_EQ(s->getOffsetPosition().x, 150.f);  // drawn centred

    // Rotated frame (16, 0, 10 x 6): columns run along y, rows backwards along x.
    Sprite* rot = UI_Macro::createSprite("rot.png");
    // Column 1 of 2, row 0 of 2. The frame takes up 6 x 10 in the sheet and a cell is 5 x 3 before
    // rotation, so x = 16 + 6 - 3 = 19 and y = 0 + 1 * 5 = 5.
    UI_Macro::devideSpriteUV(rot, 1, 2, 0, 2);
    const engine::Rect rr = rot->getTextureRect();
    EXPECT_FLOAT_EQ(rr.origin.x, 19.f);
    EXPECT_FLOAT_EQ(rr.origin.y, 5.f);
    EXPECT_FLOAT_EQ(rr.size.width, 5.f);
    EXPECT_FLOAT_EQ(rr.size.height, 3.f);
    EXPECT_TRUE(rot->isTextureRectRotated());
}

TEST_F(UIMacroTest, ButtonsAndSizes) {
    int taps = 0;
    auto* b = UI_Macro::createButton("loose.png", 42, [&](engine::Ref*) { ++taps; });
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->getTag(), 42);
    // With a single picture the pressed state is the same picture tinted to 179; a separate
    // pressed picture, as in the second button, keeps its full 255.
    const engine::Color3B pressed = b->getSelectedImage()->getColor();
    EXPECT_EQ(pressed.r, 179);
    EXPECT_EQ(pressed.b, 179);
    EXPECT_EQ(b->getNormalImage()->getColor().r, 255);
    b->activate();
    EXPECT_EQ(taps, 1);
    auto* two = UI_Macro::createButton("loose.png", "grid.png", 3, [](engine::Ref*) {});
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->getSelectedImage()->getColor().r, 255);
    // Either picture missing gives null, never a button with only one state.
    EXPECT_EQ(UI_Macro::createButton("missing.png", 1, [](engine::Ref*) {}), nullptr);
    EXPECT_EQ(UI_Macro::createButton("loose.png", "missing.png", 1, [](engine::Ref*) {}), nullptr);

    engine::Size size(5, 30);
    // Widths add up, 5 + 400, while the height takes the larger of 30 and 200; a null node changes
    // neither.
    UI_Macro::addWidthAndMaxHeight(size, UI_Macro::createSprite("grid.png"));
    EXPECT_FLOAT_EQ(size.width, 405.f);
    EXPECT_FLOAT_EQ(size.height, 200.f);
    UI_Macro::addWidthAndMaxHeight(size, nullptr);
    EXPECT_FLOAT_EQ(size.width, 405.f);
}

TEST_F(UIMacroTest, NumberDigitLayout) {
    using common::CommonNumber;
    // Without a parent no number is created.
    EXPECT_EQ(CommonNumber::createNumber(1, engine::Color3B(1, 2, 3), 1.f, nullptr), nullptr);
    // Digit d is 10 + d wide and 20 high; at scale 0.5 half that.
    struct Case {
        int value;
        std::vector<int> digits;  // ones first
    } cases[] = {{7, {7}}, {70, {0, 7}},      {700, {0, 0, 7}}, {1000, {0}},
                 {0, {0}}, {1234, {4, 3, 2}}, {105, {5, 0, 1}}};
    for (const Case& c : cases) {
        auto* n = CommonNumber::createNumber(c.value, engine::Color3B(100, 50, 0), 0.5f, scene_);
        ASSERT_NE(n, nullptr);
        ASSERT_EQ(n->getChildrenCount(), c.digits.size()) << c.value;
        float right = 0.f;
        for (size_t i = 0; i < c.digits.size(); ++i) {
            right += (10.f + static_cast<float>(c.digits[i])) * 0.5f;
        }
        EXPECT_FLOAT_EQ(n->getContentSize().width, right) << c.value;
        EXPECT_FLOAT_EQ(n->getContentSize().height, 10.f);
        // Digits are placed from the right edge leftwards, each x being a digit's own right edge.
        // For 70 at scale 0.5 the width is 5 + 8.5 = 13.5, so the 0 stands at 13.5 and the 7 at
        // 8.5.
        float x = right;
        for (size_t i = 0; i < c.digits.size(); ++i) {
            auto* digit = static_cast<Sprite*>(
                n->getChildByTag(CommonNumber::DIGIT_TAG_BASE + static_cast<int>(i)));
            ASSERT_NE(digit, nullptr);
            // The digit's own content size stays unscaled; the scale shows only in its position
            // and in the total width.
            EXPECT_FLOAT_EQ(digit->getContentSize().width, 10.f + static_cast<float>(c.digits[i]));
            EXPECT_FLOAT_EQ(digit->getPosition().x, x) << c.value << " digit " << i;
            EXPECT_EQ(digit->getColor().g, 50);
            x -= (10.f + static_cast<float>(c.digits[i])) * 0.5f;
        }
        EXPECT_FLOAT_EQ(n->getAnchorPoint().x, 0.5f);
        EXPECT_FALSE(n->isIgnoreAnchorPointForPosition());
    }

    auto* n = CommonNumber::createNumber(123, engine::Color3B(255, 255, 255), 1.f, scene_);
    EXPECT_FLOAT_EQ(n->getContentSize().width, 13.f + 12.f + 11.f);
    // Going from three digits to one must remove the surplus children, or tag 1001 would still be
    // found.
    n->updateNumber(5);
    EXPECT_EQ(n->getChildrenCount(), 1u);
    EXPECT_EQ(n->getChildByTag(1001), nullptr);
    EXPECT_FLOAT_EQ(n->getContentSize().width, 15.f);
    EXPECT_FLOAT_EQ(n->getChildByTag(1000)->getPosition().x, 15.f);
    n->updateNumber(640);
    EXPECT_EQ(n->getChildrenCount(), 3u);
    EXPECT_FLOAT_EQ(n->getContentSize().width, 10.f + 14.f + 16.f);
    // The 640 row is 40 wide, so 80 at scale 2. The hundreds digit ends at 32, left of the 0 (20)
    // and the 4 (28).
    n->updateNumberScale(2.f);
    EXPECT_FLOAT_EQ(n->getContentSize().width, 80.f);
    EXPECT_FLOAT_EQ(n->getChildByTag(1002)->getPosition().x, 80.f - 20.f - 28.f);
    // Recolours the digits already in place, with no new updateNumber call.
    n->updateColor(engine::Color3B(9, 8, 7));
    EXPECT_EQ(n->getChildByTag(1001)->getColor().r, 9);
}
