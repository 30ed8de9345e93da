/*
 * Checks the merged bonus pad by reading pixels from a real drawn frame. The pad pictures are
 * solid colours, so a single pixel tells which side or result is showing, and zero alpha tells
 * that nothing is. The test goes from mixed sides to one shared side, which starts the bonus, and
 * then to one tapped pad. Each stage sets the music time, updates the sheet and steps a frame
 * before it reads, because update changes the nodes and the step draws them.
 */
#include <gtest/gtest.h>

#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/play/field/GameMusicSheet.h"
#include "game/play/field/GamePanel.h"
#include "tests/draw/draw_gl_fixture.h"
#include "tests/game/play/field/playfield_fixture.h"

using namespace engine;
using game::GameMusicSheet;
using game::GamePanel;
using D = game::GameDefine;

namespace {

// The merged bonus pad drawn for real: the big pad rendered off screen with
// the grid gaps and the tapped pads cut out of it.
class TapBonusGLTest : public tapband_test::PlayfieldTest {
protected:
    // Passing true asks the fixture for a real GL context. Where that leads to a skip, SetUp must
    // stop before it makes textures.
    TapBonusGLTest() : PlayfieldTest(true) {}
    void SetUp() override {
        PlayfieldTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The clear colour has zero alpha, so holes in the big pad can be told apart from any
        // drawn pad.
        Director::getInstance()->setClearColor(Color4F(0.f, 0.f, 0.f, 0.f));
        // Pads of colour 0 blue, colour 1 red, results green.
        Texture2D* blue = solid(Color4B(0, 0, 255, 255));
        Texture2D* red = solid(Color4B(255, 0, 0, 255));
        Texture2D* green = solid(Color4B(0, 255, 0, 255));
        auto* cache = SpriteFrameCache::getInstance();
        // Every frame of both animations gets a picture, so the colour read back does not depend
        // on which animation frame the sheet happens to be at. Results are green on both sides.
        for (int side = 0; side < 2; ++side) {
            for (int f = 0; f < GamePanel::NOTE_ANIMATION_NUM_NORMAL; ++f) {
                cache->addSpriteFrame(
                    SpriteFrame::createWithTexture(side ? red : blue, Rect(0, 0, 80, 80)),
                    GamePanel::panelImageName(0, side, GamePanel::PANEL_TYPE_NOTE, f, false));
            }
            for (int type = GamePanel::PANEL_TYPE_OK; type <= GamePanel::PANEL_TYPE_VERY_GOOD;
                 ++type) {
                for (int f = 0; f < GamePanel::NOTE_ANIMATION_NUM_RESULT; ++f) {
                    cache->addSpriteFrame(SpriteFrame::createWithTexture(green, Rect(0, 0, 80, 80)),
                                          GamePanel::panelImageName(0, side, type, f, false));
                }
            }
        }
    }
    static Texture2D* solid(Color4B c) {
        return tapband_test::makeTexture(80, 80, [c](int, int) { return c; });
    }
};

TEST_F(TapBonusGLTest, BigPadCoversTheGridAndTappedPadsShowThrough) {
    install(D::GAME_TYPE_TAP, D::GAME_DIFFICULTY_EASY, 2, {{1.f, 0}});
    GameMusicSheet* s = GameMusicSheet::create(0);
    ASSERT_NE(s, nullptr);
    s->setPosition(Vec2(kWidth / 2.f, kHeight / 2.f));
    scene->addChild(s);
    step("The sheet spans (0, 96) .. (384, 480); cells of 180 with pads of 165");
    // Cells of 180 around the centre (192, 288) put the pad centres 90 to either side: 102 and 282
    // across, 198 and 378 up. Pads of 165 leave a gap of 15, and its middle is the window centre.
    const Vec2 pad0(102, 198), pad3(282, 378), gap(192, 288);
    for (int pad = 0; pad < 4; ++pad) {
        // One pad on the other side is enough to keep the bonus off.
        gs->getNote(pad)->side = pad == 3 ? 1 : 0;
    }
    gs->setMusicTime(0.5f);
    s->update(1.f / 60.f);
    step();
    EXPECT_FALSE(s->isBonusActive());
    EXPECT_TRUE(tapband_test::near(tapband_test::readPixel(102, 198), Color4B(0, 0, 255, 255)));
    EXPECT_TRUE(tapband_test::near(tapband_test::readPixel(282, 378), Color4B(255, 0, 0, 255)));

    for (int pad = 0; pad < 4; ++pad) {
        gs->getNote(pad)->side = 1;
    }
    gs->setMusicTime(0.6f);
    s->update(1.f / 60.f);
    step();
    ASSERT_TRUE(s->isBonusActive());
    auto px = [](Vec2 p) {
        return tapband_test::readPixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // The big pad goes through a texture with 4 bits per channel. Its 16 levels lie 255 / 15 = 17
    // apart, hence the tolerance.
    EXPECT_TRUE(tapband_test::near(px(pad0), Color4B(255, 0, 0, 255), 17));  // 4-bit texture
    EXPECT_TRUE(tapband_test::near(px(pad3), Color4B(255, 0, 0, 255), 17));
    EXPECT_EQ(px(gap).a, 0);  // the grid lines are cut out
    EXPECT_EQ(px(Vec2(192, 250)).a, 0);
    // (150, 250) is inside pad 0, which reaches 184.5 across and 280.5 up, while (192, 250) above
    // lies in the gap between the columns.
    EXPECT_TRUE(tapband_test::near(px(Vec2(150, 250)), Color4B(255, 0, 0, 255), 17));

    step("Tapping pad 0 brings it back (showing its result) through a hole in the big pad");
    gs->onTap(0);
    gs->offTap(0);
    gs->setMusicTime(0.7f);
    s->update(1.f / 60.f);
    step();
    // Three pads are still untapped, so one tap opens a hole and does not end the bonus.
    EXPECT_TRUE(s->isBonusActive());
    EXPECT_TRUE(tapband_test::near(px(pad0), Color4B(0, 255, 0, 255), 17));
    EXPECT_TRUE(tapband_test::near(px(pad3), Color4B(255, 0, 0, 255), 17));
}

}  // namespace
