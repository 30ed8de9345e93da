// Sheets, frames and sprite geometry, without GL: textures then carry sizes only.

#include <string>

#include "engine/director/director.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/scene.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "tests/engine/render/render_fixtures.h"
#include "tests/support/engine_fixture.h"

using engine::Rect;
using engine::Size;
using engine::Sprite;
using engine::SpriteFrame;
using engine::SpriteFrameCache;
using engine::Vec2;

namespace {

// The sprite frame, texture and animation caches and the director are singletons reached through
// getInstance, so what a test puts there can outlast its own body. The frame counts checked below
// hold only when a test starts with an empty SpriteFrameCache, and this class adds no reset of its
// own.
class SpriteSheetTest : public tapband_test::EngineTest {
protected:
    // A sheet's plist and picture are written here under one base name, which is how a plist
    // without metadata finds its texture.
    tapband_test::TempDir dir_;
};

}  // namespace

// Loads the same frame table through a format 2 and a format 3 plist and compares each frame with
// the table the sheets were written from.
TEST_F(SpriteSheetTest, BothSheetFormatsGiveTheSameFrames) {
    auto* cache = SpriteFrameCache::getInstance();
    for (int format : {2, 3}) {
        SCOPED_TRACE(format);
        // Both sheets use the same frame names, and a name already in the cache keeps its first
        // frame. Without this clearing, the format 3 pass would be checking the format 2 frames.
        cache->removeSpriteFrames();
        std::string base = "sheet" + std::to_string(format);
        tapband_test::writeSheet(dir_, base, format);
        ASSERT_TRUE(cache->addSpriteFramesWithFile(dir_.file(base + ".plist")));
        EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded(dir_.file(base + ".plist")));
        for (const auto& f : tapband_test::kSheetFrames) {
            SpriteFrame* frame = cache->spriteFrameByName(f.name);
            // ASSERT rather than EXPECT, because the next lines dereference the frame. A failure
            // leaves the whole test, not just this round of the loop.
            ASSERT_NE(frame, nullptr) << f.name;
            EXPECT_EQ(frame->getRect(), Rect(f.x, f.y, f.w, f.h)) << f.name;
            EXPECT_EQ(frame->isRotated(), f.rotated) << f.name;
            EXPECT_EQ(frame->getOffset(), Vec2(f.offsetX, f.offsetY)) << f.name;
            EXPECT_EQ(frame->getOriginalSize(), Size(f.sourceW, f.sourceH)) << f.name;
            ASSERT_NE(frame->getTexture(), nullptr);
            EXPECT_EQ(frame->getTexture()->getPixelsWide(), 64);
        }
    }
    // Format 3 aliases find the same frame.
    EXPECT_EQ(cache->spriteFrameByName("alias_trim.png"), cache->spriteFrameByName("trim.png"));
}

TEST_F(SpriteSheetTest, TextureNameComesFromMetadataOrThePlistName) {
    auto* cache = SpriteFrameCache::getInstance();
    auto* textures = engine::TextureCache::getInstance();
    // No metadata: "<sheet>.png" beside the plist.
    tapband_test::writeSheet(dir_, "bare", 2, false);
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir_.file("bare.plist")));
    // Comparing pointers shows that the frame uses the very texture cached under the full picture
    // path, not a second copy.
    EXPECT_EQ(cache->spriteFrameByName("plain.png")->getTexture(),
              textures->textureForKey(dir_.file("bare.png")));
    // The next sheet also has a "plain.png". Were the old frame still cached, the lookup after
    // loading named.plist would return it with bare.png as its texture.
    cache->removeSpriteFrames();

    // Metadata naming another picture: that one is used.
    tapband_test::writeSheet(dir_, "other", 2);
    tapband_test::writeSheet(dir_, "named", 2, true, "other.png");
    // Only named.plist is loaded. The "other" sheet was written for the sake of its picture.
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir_.file("named.plist")));
    EXPECT_EQ(cache->spriteFrameByName("plain.png")->getTexture(),
              textures->textureForKey(dir_.file("other.png")));
    // The picture named after the plist is not loaded in addition to the one from the metadata.
    EXPECT_EQ(textures->textureForKey(dir_.file("named.png")), nullptr);
    cache->removeSpriteFrames();

    // A missing texture or a broken sheet loads nothing.
    tapband_test::writeSheet(dir_, "lost", 2, true, "nowhere.png");
    EXPECT_FALSE(cache->addSpriteFramesWithFile(dir_.file("lost.plist")));
    tapband_test::writeFile(dir_.file("broken.plist"), "<plist><dict><key>frames</key>");
    EXPECT_FALSE(cache->addSpriteFramesWithFile(dir_.file("broken.plist")));
    EXPECT_FALSE(cache->addSpriteFramesWithFile(dir_.file("absent.plist")));
    // lost.plist does list frames, so a count of zero shows that a failed load leaves none of them
    // behind. The cache was emptied above, so anything counted here would come from the three
    // failed loads.
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
}

TEST_F(SpriteSheetTest, RemovingFramesBySheetNameAndUse) {
    auto* cache = SpriteFrameCache::getInstance();
    tapband_test::writeSheet(dir_, "s", 2);
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir_.file("s.plist")));
    // Removing by name touches that one entry. The sheet's other frames stay available.
    cache->removeSpriteFrameByName("plain.png");
    EXPECT_EQ(cache->spriteFrameByName("plain.png"), nullptr);
    EXPECT_NE(cache->spriteFrameByName("rot.png"), nullptr);

    // A frame in use survives removeUnusedSpriteFrames.
    engine::RefPtr<Sprite> sprite = Sprite::createWithSpriteFrameName("rot.png");
    // This reference is what counts as use: after the step, "trim.png" is held by the cache and by
    // this pointer, the other frames no longer by the test.
    engine::RefPtr<SpriteFrame> held = cache->spriteFrameByName("trim.png");
    step();  // the frame's own autorelease reference goes
    cache->removeUnusedSpriteFrames();
    EXPECT_NE(cache->spriteFrameByName("trim.png"), nullptr);
    // The sprite made from "rot.png" is still alive, yet the frame goes: showing a frame does not
    // keep it in the cache.
    EXPECT_EQ(cache->spriteFrameByName("rot.png"), nullptr);

    // Two of the sheet's three frames are already gone by now, so unloading has to cope with names
    // that are missing. It also drops "trim.png" although the test holds it; the held pointer
    // keeps the object, not the cache entry.
    cache->removeSpriteFramesFromFile(dir_.file("s.plist"));
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
    // The sheet can be loaded again afterwards.
    EXPECT_TRUE(cache->addSpriteFramesWithFile(dir_.file("s.plist")));
    // The count proves that the file was really read again, including the frames that had been
    // removed one by one.
    EXPECT_EQ(cache->getSpriteFrameCount(), 3u);
}

TEST_F(SpriteSheetTest, TrimmedAndRotatedFramesKeepTheUntrimmedGeometry) {
    auto* cache = SpriteFrameCache::getInstance();
    tapband_test::writeSheet(dir_, "s", 2);
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir_.file("s.plist")));

    // Trimmed: 6 x 4 inside 10 x 8, centre offset (1, -1).
    Sprite* trim = Sprite::createWithSpriteFrameName("trim.png");
    ASSERT_NE(trim, nullptr);
    EXPECT_EQ(trim->getContentSize(), Size(10, 8));
    // The offset position is the lower left corner of the trimmed picture inside the untrimmed
    // size: (10 - 6) / 2 + 1 = 3 and (8 - 4) / 2 - 1 = 1. The quad then ends at 3 + 6 = 9 and 1 +
    // 4 = 5.
    EXPECT_EQ(trim->getOffsetPosition(), Vec2(3, 1));
    const auto& q = trim->getQuad();
    EXPECT_EQ(q.bl.vertices.x, 3.f);
    EXPECT_EQ(q.bl.vertices.y, 1.f);
    EXPECT_EQ(q.tr.vertices.x, 9.f);
    EXPECT_EQ(q.tr.vertices.y, 5.f);
    // The frame covers x 32 to 38 and y 0 to 4 of a 64 x 32 texture. Vertices grow upwards but v
    // grows downwards, so the top left corner has v = 0.
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, 32.f / 64.f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, 0.f);
    EXPECT_FLOAT_EQ(q.br.texCoords.u, 38.f / 64.f);
    EXPECT_FLOAT_EQ(q.br.texCoords.v, 4.f / 32.f);

    // Flipping mirrors the trim offset too.
    trim->setFlipX(true);
    // Only the x part changes sign: (10 - 6) / 2 - 1 = 1, while y stays 1.
    EXPECT_EQ(trim->getOffsetPosition(), Vec2(1, 1));
    // The left edge now samples the frame's right border, x = 38, so the picture is mirrored by
    // swapping u rather than by moving vertices across.
    EXPECT_FLOAT_EQ(trim->getQuad().tl.texCoords.u, 38.f / 64.f);

    // Rotated: 10 x 6 stored as 6 x 10 at (16, 0), turned clockwise.
    Sprite* rot = Sprite::createWithSpriteFrameName("rot.png");
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(rot->getContentSize(), Size(10, 6));
    const auto& r = rot->getQuad();
    // In the atlas the frame covers x 16 to 22 and y 0 to 10. The picture's top edge runs down the
    // right side of that area, so going along the picture's width changes v, not u.
    EXPECT_FLOAT_EQ(r.tl.texCoords.u, 22.f / 64.f);  // picture's top-left: atlas top-right
    EXPECT_FLOAT_EQ(r.tl.texCoords.v, 0.f);
    EXPECT_FLOAT_EQ(r.bl.texCoords.u, 16.f / 64.f);  // bottom-left: atlas top-left
    EXPECT_FLOAT_EQ(r.br.texCoords.v, 10.f / 32.f);  // bottom-right: atlas bottom-left

    // displayFrame describes what is shown and round-trips.
    engine::RefPtr<SpriteFrame> shown = rot->displayFrame();
    EXPECT_TRUE(rot->isFrameDisplayed(shown.get()));
    EXPECT_FALSE(rot->isFrameDisplayed(cache->spriteFrameByName("trim.png")));
    rot->setDisplayFrame(cache->spriteFrameByName("trim.png"));
    EXPECT_EQ(rot->getContentSize(), Size(10, 8));
    rot->setDisplayFrame(shown.get());
    EXPECT_EQ(rot->getContentSize(), Size(10, 6));
    // The trimmed frame in between is not rotated, so the flag can only have come back from the
    // saved frame, along with the size.
    EXPECT_TRUE(rot->isTextureRectRotated());
}

TEST_F(SpriteSheetTest, ColourAndOpacityFollowPremultipliedAlpha) {
    // Written only for its picture; the sprite loads s.png directly and the plist is never added.
    tapband_test::writeSheet(dir_, "s", 2);
    Sprite* s = Sprite::create(dir_.file("s.png"));
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(s->getTexture()->hasPremultipliedAlpha());
    EXPECT_TRUE(s->isOpacityModifyRGB());
    EXPECT_EQ(s->getBlendFunc(), engine::BlendFunc::ALPHA_PREMULTIPLIED);
    s->setColor(engine::Color3B(200, 100, 50));
    s->setOpacity(128);
    // Each channel is scaled by opacity / 255 and cut to an integer: 200 x 128 / 255 = 100.4 gives
    // 100, 100 gives 50 and 50 gives 25.
    EXPECT_EQ(s->getQuad().bl.colors, engine::Color4B(100, 50, 25, 128));
    // Switching the mode recomputes the vertex colours from the unscaled colour, so the sprite
    // must keep that colour and not just the multiplied result. Alpha stays 128 either way.
    s->setOpacityModifyRGB(false);
    EXPECT_EQ(s->getQuad().tr.colors, engine::Color4B(200, 100, 50, 128));

    // Creating from a missing file or an unknown frame name yields null, whereas creating with no
    // arguments yields a usable sprite without texture or size.
    EXPECT_EQ(Sprite::create(dir_.file("missing.png")), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    Sprite* empty = Sprite::create();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getTexture(), nullptr);
    EXPECT_EQ(empty->getContentSize(), Size());
}

TEST_F(SpriteSheetTest, AnimateShowsFramesOnTimeAndRestoresTheOriginal) {
    auto* cache = SpriteFrameCache::getInstance();
    tapband_test::writeSheet(dir_, "s", 2);
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir_.file("s.plist")));
    SpriteFrame* plain = cache->spriteFrameByName("plain.png");
    SpriteFrame* rot = cache->spriteFrameByName("rot.png");
    SpriteFrame* trim = cache->spriteFrameByName("trim.png");

    auto* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    Sprite* sprite = Sprite::createWithSpriteFrame(plain);
    scene->addChild(sprite);
    // Lets a frame run with the scene before the action starts, without adding any time.
    step(0.f);

    engine::Animation* animation = engine::Animation::create();
    animation->addSpriteFrame(rot, 1.f);
    animation->addSpriteFrame(trim, 2.f);  // twice as long
    animation->setDelayPerUnit(0.1f);
    animation->setRestoreOriginalFrame(true);
    // Frame lengths are counted in units: (1 + 2) x 0.1 s = 0.3 s. The first frame fills 0 to 0.1
    // s and the second 0.1 to 0.3 s.
    EXPECT_FLOAT_EQ(animation->getDuration(), 0.3f);
    engine::AnimationCache::getInstance()->addAnimation(animation, "walk");
    ASSERT_EQ(engine::AnimationCache::getInstance()->animationByName("walk"), animation);

    sprite->runAction(engine::Animate::create(animation));
    step(0.f);  // the first tick starts the clock at 0 and shows the first frame
    EXPECT_TRUE(sprite->isFrameDisplayed(rot));
    step(0.09);
    EXPECT_TRUE(sprite->isFrameDisplayed(rot));
    step(0.02);  // 0.11 s
    EXPECT_TRUE(sprite->isFrameDisplayed(trim));
    step(0.15);  // 0.26 s
    EXPECT_TRUE(sprite->isFrameDisplayed(trim));
    // The total is now 0.36 s, past the end at 0.3 s, so the action is also removed from the
    // sprite.
    step(0.1);  // done: the original frame is back
    EXPECT_EQ(sprite->numberOfRunningActions(), 0u);
    EXPECT_TRUE(sprite->isFrameDisplayed(plain));

    // Without restoring, the last frame stays.
    animation->setRestoreOriginalFrame(false);
    // Two loops of 0.3 s last 0.6 s in all.
    animation->setLoops(2);
    sprite->runAction(engine::Animate::create(animation));
    step(0.f);
    // 0.35 s is 0.05 s into the second loop, inside the first frame's 0.1 s.
    step(0.35);  // second loop, first frame
    EXPECT_TRUE(sprite->isFrameDisplayed(rot));
    // 1.35 s is past both loops. The sprite showed the plain frame when this run began, so still
    // seeing the last frame proves nothing was restored.
    step(1.0);
    EXPECT_TRUE(sprite->isFrameDisplayed(trim));
    // The animation cache outlives the test, so the "walk" entry has to be taken out by hand.
    engine::AnimationCache::getInstance()->removeAllAnimations();
}

TEST_F(SpriteSheetTest, SheetsInPixelsBecomePointsAtTheContentScale) {
    // Set before loading, because frames take their size in points when the sheet is read.
    engine::Director::getInstance()->setContentScaleFactor(2.f);
    auto* cache = SpriteFrameCache::getInstance();
    tapband_test::writeSheet(dir_, "s", 2);
    ASSERT_TRUE(cache->addSpriteFramesWithFile(dir_.file("s.plist")));
    SpriteFrame* trim = cache->spriteFrameByName("trim.png");
    Sprite* s = Sprite::createWithSpriteFrame(trim);
    engine::Texture2D* texture = trim->getTexture();
    // Put back before the checks below, since a failing ASSERT would return and leave the director
    // at 2. The point values still come out halved, so they were fixed earlier and are not worked
    // out again on reading.
    engine::Director::getInstance()->setContentScaleFactor(1.f);

    ASSERT_NE(s, nullptr);
    EXPECT_EQ(trim->getRectInPixels(), Rect(32, 0, 6, 4));
    EXPECT_EQ(trim->getRect(), Rect(16, 0, 3, 2));
    EXPECT_EQ(trim->getOffset(), Vec2(0.5f, -0.5f));
    EXPECT_EQ(s->getContentSize(), Size(5, 4));
    EXPECT_EQ(texture->getPixelsWide(), 64);
    // Texture coordinates still address the same texels.
    EXPECT_FLOAT_EQ(s->getQuad().tl.texCoords.u, 32.f / 64.f);
    EXPECT_FLOAT_EQ(s->getQuad().br.texCoords.u, 38.f / 64.f);
    // In points the offset is (5 - 3) / 2 + 0.5 = 1.5, and the frame is 3 wide, so the right edge
    // lies at 4.5.
    EXPECT_EQ(s->getQuad().tr.vertices.x, 1.5f + 3.f);
}

// Two sheets holding frames of the same name (a close button in the menu's
// sheet and in the play screen's): unloading either one never takes the name
// from a screen whose sheet is still loaded.
TEST_F(SpriteSheetTest, SheetsSharingAFrameNameKeepItForEachOther) {
    auto* cache = SpriteFrameCache::getInstance();
    tapband_test::writeSheet(dir_, "menu", 2);
    tapband_test::writeSheet(dir_, "play", 3);
    const std::string menu = dir_.file("menu.plist");
    const std::string play = dir_.file("play.plist");
    ASSERT_TRUE(cache->addSpriteFramesWithFile(menu));
    SpriteFrame* first = cache->spriteFrameByName("plain.png");
    ASSERT_NE(first, nullptr);
    // Tells apart which sheet a frame came from. It is only compared afterwards, never
    // dereferenced, so it may be used after the menu sheet is unloaded.
    engine::Texture2D* menuTexture = first->getTexture();

    ASSERT_TRUE(cache->addSpriteFramesWithFile(play));
    EXPECT_EQ(cache->spriteFrameByName("plain.png"), first) << "the first sheet's frame is kept";
    // The play sheet lists this name too but does not supply the cached frame, so unloading it
    // must leave the entry alone.
    cache->removeSpriteFramesFromFile(play);
    ASSERT_NE(cache->spriteFrameByName("plain.png"), nullptr) << "the menu still has its frame";
    EXPECT_EQ(cache->spriteFrameByName("plain.png")->getTexture(), menuTexture);

    ASSERT_TRUE(cache->addSpriteFramesWithFile(play));
    // Now the sheet that supplies the frame goes first. The name must pass to the play sheet's own
    // frame, which has another texture.
    cache->removeSpriteFramesFromFile(menu);
    SpriteFrame* handed = cache->spriteFrameByName("plain.png");
    ASSERT_NE(handed, nullptr) << "the play sheet takes the name over";
    EXPECT_NE(handed->getTexture(), menuTexture);
    EXPECT_NE(cache->spriteFrameByName("alias_trim.png"), nullptr);

    // With the last sheet that lists the name gone, nobody is left to take it over and the entry
    // disappears.
    cache->removeSpriteFramesFromFile(play);
    EXPECT_EQ(cache->spriteFrameByName("plain.png"), nullptr);
    EXPECT_EQ(cache->getSpriteFrameCount(), 0u);
}
