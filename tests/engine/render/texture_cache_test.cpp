/*
 * Exercises the shared TextureCache with two small pictures written to a scratch directory. The
 * tests cover lookup by short name and full path, release of textures nobody holds, asynchronous
 * loading, and the storage size of each pixel format. Calls to step() matter throughout: a step
 * runs a frame, which drains the autorelease pool and delivers finished asynchronous loads. The
 * cache and the default pixel format outlive a single statement, so their state has to be reset
 * where it would affect later checks.
 */
#include <cstring>
#include <thread>
#include <vector>

#include "engine/director/director.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "tests/engine/render/render_fixtures.h"
#include "tests/support/engine_fixture.h"

using engine::Texture2D;
using engine::TextureCache;

namespace {

class TextureCacheTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        auto* fu = engine::FileUtils::getInstance();
        // Lets the tests say "a.png" and have it resolve inside the scratch directory.
        fu->setSearchPaths({dir_.path()});
        // The sizes 8 x 4 and 2 x 2 are relied on by the byte counts and the width check below.
        ASSERT_TRUE(tapband_test::makePicture(8, 4, tapband_test::atlasColor)
                        .saveToFile(dir_.file("a.png")));
        ASSERT_TRUE(tapband_test::makePicture(2, 2, tapband_test::atlasColor)
                        .saveToFile(dir_.file("b.png")));
    }
    void TearDown() override {
        // Callbacks of loads still queued run while the test's objects live.
        TextureCache::getInstance()->waitForQueue();
        // Waiting finishes the loads but does not deliver them; this frame does, and it must run
        // before the base class tears down.
        step();
        EngineTest::TearDown();
    }
    tapband_test::TempDir dir_;
};

}  // namespace

TEST_F(TextureCacheTest, KeysAreFullPathsAndRemovalFreesWhatNobodyHolds) {
    auto* cache = TextureCache::getInstance();
    Texture2D* a = cache->addImage("a.png");
    ASSERT_NE(a, nullptr);
    // The short name and the full path lead to one entry, hence the same pointer and no second
    // load.
    EXPECT_EQ(cache->addImage(dir_.file("a.png")), a);
    EXPECT_EQ(cache->textureForKey("a.png"), a);
    EXPECT_EQ(cache->textureForKey(dir_.file("a.png")), a);
    EXPECT_EQ(a->getFilePath(), dir_.file("a.png"));
    EXPECT_TRUE(a->hasPremultipliedAlpha());
    EXPECT_EQ(cache->addImage("missing.png"), nullptr);

    Texture2D* b = cache->addImage("b.png");
    ASSERT_NE(b, nullptr);
    // 128 bytes for a.png plus 16 for b.png; the failed load of missing.png adds nothing.
    EXPECT_EQ(cache->getTotalBytes(), 8u * 4 * 4 + 2 * 2 * 4);

    step();  // drain the autorelease pool: the cache holds the only references
    // From here a.png has a holder besides the cache and b.png has none, which is the difference
    // removeUnusedTextures acts on.
    engine::RefPtr<Texture2D> held = a;
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->textureForKey("b.png"), nullptr);
    EXPECT_EQ(cache->textureForKey("a.png"), a);
    // Explicit removal drops the entry even though the texture is in use.
    cache->removeTexture(a);
    EXPECT_EQ(cache->textureForKey("a.png"), nullptr);
    EXPECT_EQ(held->getReferenceCount(), 1u);  // still alive for its holder

    // b.png was freed above, so this loads it afresh. With a.png already removed, taking it out
    // again leaves the cache empty.
    ASSERT_NE(cache->addImage("b.png"), nullptr);
    cache->removeTextureForKey("b.png");
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(TextureCacheTest, AsyncLoadsCallBackOnTheMainThreadDuringAFrame) {
    auto* cache = TextureCache::getInstance();
    const std::thread::id mainThread = std::this_thread::get_id();
    // The called flag separates a load that reported failure with null from a callback that never
    // ran.
    struct Result {
        bool called = false;
        Texture2D* texture = nullptr;
        std::thread::id thread;
    };
    Result loaded, missing, cached;
    auto record = [](Result& r) {
        // Capturing the reference parameter binds to the caller's Result, not to the parameter
        // itself, so the callback stays valid after record returns as long as that Result lives.
        return [&r](Texture2D* t) {
            r.called = true;
            r.texture = t;
            r.thread = std::this_thread::get_id();
        };
    };
    cache->addImageAsync("a.png", record(loaded));
    cache->addImageAsync("missing.png", record(missing));
    cache->waitForQueue();
    EXPECT_FALSE(loaded.called) << "must wait for a frame";
    step();
    ASSERT_TRUE(loaded.called);
    ASSERT_TRUE(missing.called);
    EXPECT_EQ(loaded.thread, mainThread);
    EXPECT_EQ(missing.thread, mainThread);
    ASSERT_NE(loaded.texture, nullptr);
    EXPECT_EQ(missing.texture, nullptr);
    EXPECT_EQ(cache->textureForKey("a.png"), loaded.texture);
    EXPECT_EQ(loaded.texture->getPixelsWide(), 8);

    // An already cached picture still answers from a frame, never inline.
    cache->addImageAsync("a.png", record(cached));
    EXPECT_FALSE(cached.called);
    step();
    EXPECT_TRUE(cached.called);
    EXPECT_EQ(cached.texture, loaded.texture);
}

TEST_F(TextureCacheTest, PixelFormatsSetStorageSize) {
    struct Case {
        engine::PixelFormat format;
        size_t bytes;
    };
    // The picture has 32 pixels, so the sizes follow from 4, 2, 3 or 1 bytes per pixel: 128, 64,
    // 96 and 32.
    const Case cases[] = {
        {engine::PixelFormat::RGBA8888, 8 * 4 * 4}, {engine::PixelFormat::RGBA4444, 8 * 4 * 2},
        {engine::PixelFormat::RGB565, 8 * 4 * 2},   {engine::PixelFormat::RGB5A1, 8 * 4 * 2},
        {engine::PixelFormat::RGB888, 8 * 4 * 3},   {engine::PixelFormat::A8, 8 * 4},
    };
    for (const Case& c : cases) {
        engine::Texture2D::setDefaultAlphaPixelFormat(c.format);
        Texture2D* t = TextureCache::getInstance()->addImage("a.png");
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->getPixelFormat(), c.format);
        EXPECT_EQ(t->getByteSize(), c.bytes);
        // The next round asks for the same key and would otherwise get this texture back in the
        // old format.
        TextureCache::getInstance()->removeAllTextures();
    }
    // The default is global, and the byte totals in the removal test assume four bytes per pixel.
    engine::Texture2D::setDefaultAlphaPixelFormat(engine::PixelFormat::RGBA8888);

    // Packing: RGBA4444 keeps the top four bits of each channel.
    const uint8_t px[4] = {0x37, 0xA2, 0xF9, 0x80};
    // 37, A2, F9 and 80 keep their high digits 3, A, F and 8, with red in the top bits: 0x3AF8.
    auto packed = Texture2D::convertFromRGBA8888(px, 1, engine::PixelFormat::RGBA4444);
    uint16_t v = 0;
    std::memcpy(&v, packed.data(), 2);
    EXPECT_EQ(v, 0x3AF8);
    packed = Texture2D::convertFromRGBA8888(px, 1, engine::PixelFormat::RGB565);
    std::memcpy(&v, packed.data(), 2);
    // The channels shrink to 6, 40 and 31, which combine to 12288 + 1280 + 31 = 0x351F.
    EXPECT_EQ(v, ((0x37 >> 3) << 11) | ((0xA2 >> 2) << 5) | (0xF9 >> 3));
}
