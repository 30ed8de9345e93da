// The band characters on the play screen as a child sees them: the player's
// and the partner's share one frame size, so on screen they stand equally
// tall unless level-up art was loaded for the player.

#include <GLES2/gl2.h>

#include <algorithm>
#include <vector>

#include "game/play/GameSceneLayer.h"
#include "game/play/GameStatus.h"
#include "tests/game/play/game_scene_play_fixture.h"

namespace {

using D = game::GameDefine;
using game::GameSceneLayer;

struct Box {
    int left = 1 << 30, right = -1, bottom = 1 << 30, top = -1;
    int width() const { return right < left ? 0 : right - left + 1; }
    int height() const { return top < bottom ? 0 : top - bottom + 1; }
};

class CharacterScreenTest : public game_scene_test::GameScenePlayTest {
protected:
    CharacterScreenTest()
        : GameScenePlayTest(tapband_test::HarnessOptions{true, static_cast<int>(kWidth),
                                                         static_cast<int>(kHeight)}) {}

    std::vector<unsigned char> frame() {
        step(0.0);
        std::vector<unsigned char> pixels(static_cast<size_t>(kWidth * kHeight * 4));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, static_cast<int>(kWidth), static_cast<int>(kHeight), GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

TEST_F(CharacterScreenTest, PlayerAndPartnerStandEquallyTall) {
    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), false));
    ASSERT_FALSE(game::GameStatus::getInstance()->playerCharacterLevelUp);
    engine::Node* bar = layer_->getChildByTag(GameSceneLayer::TAG_BOTTOM_BAR);
    ASSERT_NE(bar, nullptr);
    std::vector<engine::Node*> characters;
    for (engine::Node* child : bar->getChildren()) {
        if (child->getTag() == GameSceneLayer::TAG_CHARACTER) {
            characters.push_back(child);
        }
    }
    ASSERT_EQ(characters.size(), 2u);
    // The curtain has gone and nothing else hides the bar.
    ASSERT_TRUE(waitUntil([&] {
        return layer_->isCurtainOpened() && !layer_->getChildByTag(GameSceneLayer::TAG_CURTAIN);
    }));

    // The pixels the characters cover: what changes when they are hidden.
    const std::vector<unsigned char> with = frame();
    for (engine::Node* c : characters) {
        c->setVisible(false);
    }
    const std::vector<unsigned char> without = frame();
    Box player, partner;  // the left and the right half of the window
    const int w = static_cast<int>(kWidth);
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = (static_cast<size_t>(y) * w + x) * 4;
            if (std::equal(&with[i], &with[i] + 3, &without[i])) {
                continue;
            }
            Box& b = x < w / 2 ? player : partner;
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.bottom = std::min(b.bottom, y);
            b.top = std::max(b.top, y);
        }
    }
    ASSERT_GT(partner.height(), 40) << "the partner shows";
    EXPECT_NEAR(player.height(), partner.height(), 4)
        << "player " << player.width() << "x" << player.height() << ", partner " << partner.width()
        << "x" << partner.height();
}

}  // namespace
