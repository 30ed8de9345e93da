// The preload scenes share: every request answers (a missing picture counts),
// and a sheet two live scenes preloaded stays until the last of them goes.

#include <memory>

#include "app/transition/TexturePreload.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "tests/engine/render/render_fixtures.h"
#include "tests/support/engine_fixture.h"

namespace {

class TexturePreloadTest : public tapband_test::EngineTest {
protected:
    tapband_test::TempDir dir_;
};

TEST_F(TexturePreloadTest, AMissingPictureCountsAndASharedSheetStaysUntilTheLastHolderGoes) {
    tapband_test::writeSheet(dir_, "shared", 2);
    const std::string sheet = dir_.file("shared.plist");
    auto* frames = engine::SpriteFrameCache::getInstance();

    auto first = std::make_unique<TexturePreload>("first");
    EXPECT_TRUE(first->addSheet(sheet));
    first->addImage(dir_.file("nowhere.png"));
    // A sheet that cannot be read is refused here and never becomes a request, so it is missing
    // from the arrivals below.
    EXPECT_FALSE(first->addSheet(dir_.file("nowhere.plist")));
    EXPECT_FALSE(first->isLoaded()) << "nothing asked for yet";
    int arrivals = 0;
    int failures = 0;
    // The answers come before loadNow returns, which is why the counts can be checked right after
    // it. A null texture marks a failed picture.
    first->loadNow([&](engine::Texture2D* texture, const std::string&) {
        ++arrivals;
        failures += texture ? 0 : 1;
    });
    // The two answers are the shared sheet and nowhere.png, and only the second fails.
    EXPECT_EQ(arrivals, 2);
    EXPECT_EQ(failures, 1);
    EXPECT_TRUE(first->isLoaded());
    EXPECT_FLOAT_EQ(first->progress(), 1.f);
    ASSERT_NE(frames->spriteFrameByName("plain.png"), nullptr);

    auto second = std::make_unique<TexturePreload>("second");
    ASSERT_TRUE(second->addSheet(sheet));
    second->loadNow();
    // Destroying a preload gives up its hold on the sheet, and the frames leave the cache with the
    // last hold.
    first.reset();
    EXPECT_NE(frames->spriteFrameByName("plain.png"), nullptr) << "the second scene still holds it";
    second.reset();
    EXPECT_EQ(frames->spriteFrameByName("plain.png"), nullptr);

    TexturePreload empty("empty");
    empty.loadNow();
    EXPECT_TRUE(empty.isLoaded()) << "nothing to wait for";
    // Progress stays at 0 with nothing requested, so a waiting scene must go by isLoaded and not
    // by a full bar.
    EXPECT_FLOAT_EQ(empty.progress(), 0.f);
}

}  // namespace
