#include <png.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/render/image.h"
#include "tests/engine/render/render_fixtures.h"

using engine::Color4B;
using engine::Image;
using tapband_test::TempDir;

namespace {

// Encodes pixels given in `format` with libpng's own writer, so decoding is
// checked against files we did not write ourselves.
std::vector<uint8_t> encodeAs(png_uint_32 format, int w, int h, const std::vector<uint8_t>& px,
                              const png_color* colormap = nullptr, int colormapEntries = 0) {
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = format;
    img.colormap_entries = static_cast<png_uint_32>(colormapEntries);
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, colormap));
    std::vector<uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, colormap));
    out.resize(size);
    return out;
}

}  // namespace

TEST(ImageTest, PngRoundTripKeepsEveryPixelAndAlpha) {
    TempDir dir;
    Image src = tapband_test::makePicture(7, 5, [](int x, int y) {
        return Color4B(static_cast<uint8_t>(x * 30), static_cast<uint8_t>(y * 50),
                       static_cast<uint8_t>(255 - x), static_cast<uint8_t>(x * 40 + y));
    });
    ASSERT_TRUE(src.saveToFile(dir.file("a.png")));

    Image back;
    ASSERT_TRUE(back.initWithFile(dir.file("a.png")));
    ASSERT_EQ(back.getWidth(), 7);
    ASSERT_EQ(back.getHeight(), 5);
    EXPECT_EQ(0, std::memcmp(back.getData(), src.getData(), src.getDataLen()));
    EXPECT_FALSE(back.hasPremultipliedAlpha());

    Image pre;
    ASSERT_TRUE(pre.initWithFile(dir.file("a.png"), true));
    EXPECT_TRUE(pre.hasPremultipliedAlpha());
    Color4B s = src.pixelAt(6, 4);
    Color4B p = pre.pixelAt(6, 4);
    EXPECT_EQ(p.a, s.a);
    EXPECT_EQ(p.r, (s.r * s.a + 127) / 255);
    EXPECT_EQ(p.b, (s.b * s.a + 127) / 255);
}

TEST(ImageTest, DecodesGreyGreyAlphaAndPaletteToRgba) {
    // Grey 2x1.
    std::vector<uint8_t> grey = {10, 250};
    Image g;
    auto gPng = encodeAs(PNG_FORMAT_GRAY, 2, 1, grey);
    ASSERT_TRUE(g.initWithPngData(gPng.data(), gPng.size()));
    EXPECT_EQ(g.pixelAt(0, 0), Color4B(10, 10, 10, 255));
    EXPECT_EQ(g.pixelAt(1, 0), Color4B(250, 250, 250, 255));
    EXPECT_FALSE(g.hasAlpha());

    // Grey + alpha.
    std::vector<uint8_t> ga = {100, 50};
    Image a;
    auto gaPng = encodeAs(PNG_FORMAT_GA, 1, 1, ga);
    ASSERT_TRUE(a.initWithPngData(gaPng.data(), gaPng.size()));
    EXPECT_EQ(a.pixelAt(0, 0), Color4B(100, 100, 100, 50));
    EXPECT_TRUE(a.hasAlpha());

    // Palette with a transparent entry (tRNS).
    std::vector<uint8_t> rgbaMap = {255, 0, 0, 255, 0, 0, 255, 0};
    std::vector<uint8_t> indices = {0, 1, 1, 0};
    Image pal;
    auto palPng = encodeAs(PNG_FORMAT_RGBA_COLORMAP, 2, 2, indices,
                           reinterpret_cast<const png_color*>(rgbaMap.data()), 2);
    ASSERT_TRUE(pal.initWithPngData(palPng.data(), palPng.size()));
    EXPECT_EQ(pal.pixelAt(0, 0), Color4B(255, 0, 0, 255));
    EXPECT_EQ(pal.pixelAt(1, 0).a, 0);
    EXPECT_TRUE(pal.hasAlpha());
}

TEST(ImageTest, CorruptOrMissingFilesFailCleanly) {
    TempDir dir;
    Image ok = tapband_test::makePicture(16, 16, tapband_test::atlasColor);
    std::vector<uint8_t> png;
    ASSERT_TRUE(ok.encodePng(png));

    Image img;
    EXPECT_FALSE(img.initWithFile(dir.file("missing.png")));
    EXPECT_FALSE(img.initWithPngData(nullptr, 0));
    std::string text = "definitely not a picture";
    EXPECT_FALSE(img.initWithPngData(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    // Every truncation of a valid file fails without crashing.
    for (size_t n = 0; n < png.size(); n += 7) {
        EXPECT_FALSE(img.initWithPngData(png.data(), n)) << n;
    }
    // A flipped byte inside the compressed data breaks its checksum.
    std::vector<uint8_t> bad = png;
    bad[bad.size() / 2] ^= 0x5a;
    EXPECT_FALSE(img.initWithPngData(bad.data(), bad.size()));
    EXPECT_TRUE(img.isEmpty());
}

namespace {

std::vector<uint8_t> blankPng(int width, int height) {
    Image raw;
    std::vector<uint8_t> png;
    if (raw.initWithRawData(nullptr, width, height)) {
        raw.encodePng(png);
    }
    return png;
}

// In a child process: room for what the process holds now and 16 MiB more,
// then the decode. 0 when it failed cleanly.
[[maybe_unused]] int decodeUnderMemoryLimit(const std::vector<uint8_t>& png) {
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) {
            pages = 0;
        }
        std::fclose(f);
    }
    const rlim_t limit =
        static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (16u << 20);
    struct rlimit rl = {limit, limit};
    if (pages == 0 || ::setrlimit(RLIMIT_AS, &rl) != 0) {
        return 3;
    }
    Image image;
    return image.initWithPngData(png.data(), png.size()) ? 2 : 0;
}

}  // namespace

// A 16384 x 16384 file is about a megabyte but decodes to 1 GiB: pictures
// wider or taller than any texture the game can use are refused from the
// header, before anything is allocated.
TEST(ImageTest, RefusesPicturesLargerThanATextureCanBe) {
    struct Case {
        int width, height;
        bool decodes;
    };
    const Case cases[] = {
        {4096, 1, true}, {1, 4096, true}, {4097, 1, false}, {1, 4097, false}, {16384, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        const std::vector<uint8_t> png = blankPng(c.width, c.height);
        ASSERT_FALSE(png.empty());
        Image image;
        EXPECT_EQ(image.initWithPngData(png.data(), png.size()), c.decodes);
        EXPECT_EQ(image.isEmpty(), !c.decodes);
    }
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TAPBAND_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TAPBAND_SANITIZED 1
#endif
#endif

// Under a memory limit the pixel buffer of a picture the game accepts may
// still not fit: the decoder used to let std::bad_alloc escape through libpng
// and the game aborted. It must fail like any other bad picture.
TEST(ImageTest, OutOfMemoryIsACleanFailure) {
#ifdef TAPBAND_SANITIZED
    GTEST_SKIP() << "sanitizers reserve address space beyond any limit worth setting";
#else
    const std::vector<uint8_t> png = blankPng(4096, 4096);  // 64 MiB decoded
    ASSERT_FALSE(png.empty());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::_Exit(decodeUnderMemoryLimit(png)), ::testing::ExitedWithCode(0), "");
#endif
}
