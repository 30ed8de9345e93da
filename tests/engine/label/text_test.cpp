#include <gtest/gtest.h>

#include <filesystem>

#include <string>
#include <vector>

#include "engine/label/font_matcher.h"
#include "engine/label/text_layout.h"
#include "engine/label/text_renderer.h"

using namespace engine;

namespace {

using Lines = std::vector<std::string>;

std::string fileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

TEST(TextLayout, BreaksAtNewlinesAndWrapsInsideTheWidth) {
    // Every byte is 10 units wide, so limits read as byte counts.
    auto measure = [](const std::string& s) { return 10.f * s.size(); };
    struct Case {
        std::string text;
        float width;
        Lines lines;
    };
    const Case cases[] = {
        {"hello world", 0.f, {"hello world"}},
        {"a\nb\n", 0.f, {"a", "b", ""}},
        {"one\r\ntwo", 0.f, {"one", "two"}},
        {"one two three", 70.f, {"one two", "three"}},
        {"one two three", 130.f, {"one two three"}},
        {"abcdefghij", 40.f, {"abcd", "efgh", "ij"}},
        {"go abcdefgh ok", 40.f, {"go", "abcd", "efgh", "ok"}},
        {"aaa  bbb", 40.f, {"aaa", "bbb"}},  // the spaces at the break vanish
        {"\xC3\xA9\xC3\xA9\xC3\xA9",
         30.f,  // two-byte characters are never cut
         {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"}},
        {"wide\nab cd", 30.f, {"wid", "e", "ab", "cd"}},
        {"ab", 5.f, {"a", "b"}},  // narrower than one character
        {"", 50.f, {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(breakTextIntoLines(c.text, c.width, measure), c.lines) << c.text;
    }
}

TEST(TextLayout, AlignmentOffsets) {
    EXPECT_EQ(alignedLineX(TextHAlignment::LEFT, 100.f, 40.f), 0.f);
    EXPECT_EQ(alignedLineX(TextHAlignment::CENTER, 100.f, 40.f), 30.f);
    EXPECT_EQ(alignedLineX(TextHAlignment::RIGHT, 100.f, 40.f), 60.f);
    EXPECT_EQ(alignedBlockY(TextVAlignment::TOP, 50.f, 20.f), 0.f);
    EXPECT_EQ(alignedBlockY(TextVAlignment::CENTER, 50.f, 20.f), 15.f);
    EXPECT_EQ(alignedBlockY(TextVAlignment::BOTTOM, 50.f, 20.f), 30.f);
}

TEST(FontMatcher, ParsesFamilyAndStyle) {
    struct Case {
        std::string name;
        Lines families;
        bool bold, italic;
    };
    const Case cases[] = {
        {"Helvetica", {"Helvetica"}, false, false},
        {"Helvetica-Bold", {"Helvetica"}, true, false},
        {"Helvetica-BoldOblique", {"Helvetica"}, true, true},
        {"Arial-ItalicMT", {"Arial"}, false, true},
        {"MarkerFelt-Wide", {"MarkerFelt", "Marker Felt", "Comic Neue"}, false, false},
        {"Times New Roman", {"Times New Roman"}, false, false},
    };
    for (const Case& c : cases) {
        FontQuery q = parseFontName(c.name);
        EXPECT_EQ(q.families, c.families) << c.name;
        EXPECT_EQ(q.bold, c.bold) << c.name;
        EXPECT_EQ(q.italic, c.italic) << c.name;
    }
}

TEST(FontMatcher, MapsNamesToInstalledFiles) {
    // Which sans face stands in for Helvetica or Arial depends on the fonts a
    // machine has (DejaVu on a bare one, a metric-compatible face where one
    // is installed); it must be a real file, and the bold style must be bold.
    for (const char* name : {"Helvetica", "Helvetica-Bold", "Arial"}) {
        SCOPED_TRACE(name);
        std::string file = fontFileForName(name);
        EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
    }
    EXPECT_NE(fileName(fontFileForName("Helvetica-Bold")).find("Bold"), std::string::npos);
    EXPECT_EQ(fileName(fontFileForName("Helvetica")).find("Bold"), std::string::npos);
    EXPECT_EQ(fileName(fontFileForName("NoSuchFamilyAnywhere")), "DejaVuSans.ttf");
    EXPECT_NE(fileName(fontFileForName("MarkerFelt-Wide")).find("ComicNeue"), std::string::npos);
    // A font file that does not exist is looked up like a family name.
    EXPECT_FALSE(fontFileForName("missing.ttf").empty());
}

// Ink columns (any alpha) of a bitmap: first and last, -1 when blank.
std::pair<int, int> inkColumns(const TextBitmap& b) {
    int first = -1;
    int last = -1;
    for (int y = 0; y < b.height; ++y) {
        for (int x = 0; x < b.width; ++x) {
            if (b.rgba[(size_t(y) * b.width + x) * 4 + 3] > 0) {
                first = first < 0 ? x : std::min(first, x);
                last = std::max(last, x);
            }
        }
    }
    return {first, last};
}

TEST(TextRenderer, RendersWhitePremultipliedInkAtTheRequestedScale) {
    TextDefinition def;
    def.text = "Hello";
    def.fontName = "Helvetica-Bold";
    def.fontSize = 16.f;
    TextBitmap one;
    ASSERT_TRUE(renderText(def, &one));
    def.scale = 2.f;
    TextBitmap two;
    ASSERT_TRUE(renderText(def, &two));

    ASSERT_GT(one.width, 0);
    EXPECT_NEAR(two.width, 2 * one.width, 4);
    EXPECT_NEAR(two.height, 2 * one.height, 2);
    // The same size in points whatever the pixel density.
    EXPECT_NEAR(two.sizeInPoints.width, one.sizeInPoints.width, 2.f);
    EXPECT_NEAR(two.sizeInPoints.height, one.sizeInPoints.height, 1.f);

    bool opaqueInk = false;
    for (size_t i = 0; i < two.rgba.size(); i += 4) {
        EXPECT_EQ(two.rgba[i], two.rgba[i + 3]);
        EXPECT_EQ(two.rgba[i + 1], two.rgba[i + 3]);
        opaqueInk = opaqueInk || two.rgba[i + 3] == 255;
    }
    EXPECT_TRUE(opaqueInk);
}

TEST(TextRenderer, BoxWrapsAndAligns) {
    TextDefinition def;
    def.text = "one two three four";
    def.fontName = "Helvetica";
    def.fontSize = 20.f;
    TextBitmap free;
    ASSERT_TRUE(renderText(def, &free));
    EXPECT_EQ(free.lineCount, 1u);

    def.dimensions = Size(80.f, 0.f);
    TextBitmap wrapped;
    ASSERT_TRUE(renderText(def, &wrapped));
    EXPECT_GT(wrapped.lineCount, 1u);
    EXPECT_EQ(wrapped.sizeInPoints.width, 80.f);
    EXPECT_GT(wrapped.height, free.height);
    EXPECT_LE(inkColumns(wrapped).second, 79);

    // A fixed box keeps its size; the ink moves with the alignment.
    def.text = "ab";
    def.dimensions = Size(200.f, 100.f);
    TextBitmap left;
    ASSERT_TRUE(renderText(def, &left));
    def.hAlignment = TextHAlignment::RIGHT;
    TextBitmap right;
    ASSERT_TRUE(renderText(def, &right));
    EXPECT_EQ(right.width, 200);
    EXPECT_EQ(right.height, 100);
    EXPECT_LT(inkColumns(left).second, 100);
    EXPECT_GT(inkColumns(right).first, 100);
}

TEST(TextRenderer, MalformedUtf8StillRenders) {
    TextDefinition def;
    def.fontName = "Helvetica";
    def.fontSize = 14.f;
    def.dimensions = Size(30.f, 0.f);  // forces the character splitter over the bad bytes
    def.text = "ok \xff\xfe\xc3 \xe2\x82 tail\xf0";
    TextBitmap b;
    ASSERT_TRUE(renderText(def, &b));
    EXPECT_GT(b.lineCount, 1u);
    EXPECT_GT(inkColumns(b).second, 0);
}

TEST(TextRenderer, EmptyTextAndFontHandleReuse) {
    TextDefinition def;
    def.fontName = "Helvetica";
    def.fontSize = 13.f;
    TextBitmap empty;
    ASSERT_TRUE(renderText(def, &empty));
    EXPECT_EQ(empty.width, 0);
    EXPECT_TRUE(empty.rgba.empty());

    purgeFontCache();
    def.text = "x";
    TextBitmap b;
    ASSERT_TRUE(renderText(def, &b));
    ASSERT_TRUE(renderText(def, &b));
    EXPECT_EQ(cachedFontCount(), 1u);  // one handle for one file and pixel size
    def.scale = 2.f;
    ASSERT_TRUE(renderText(def, &b));
    EXPECT_EQ(cachedFontCount(), 2u);
}

}  // namespace
