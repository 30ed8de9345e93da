// The rasteriser's coverage, the class downsampling, sheet trimming and
// packing: faults here show up as seams, blurred pads or frames that land
// on the wrong spot in every picture of the game.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "tools/assetgen/art/gen.h"
#include "tools/assetgen/art/raster.h"

using namespace art;

namespace {
float alphaAt(const Canvas& c, int x, int y) {
    return c.px()[(static_cast<size_t>(y) * c.width() + x) * 4 + 3];
}
double totalAlpha(const Canvas& c) {
    double s = 0;
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            s += alphaAt(c, x, y);
        }
    }
    return s;
}
}  // namespace

TEST(Raster, CoverageIsExactArea) {
    struct Case {
        const char* what;
        Path path;
        double area;  // in pixels at scale 1
    };
    std::vector<Case> cases = {
        {"pixel-aligned square", Path::rect(2, 2, 10, 10), 100},
        {"square on half pixels", Path::rect(2.5, 2.5, 10, 10), 100},
        {"triangle", Path::polygon({{1, 1}, {21, 1}, {1, 11}}), 100},
        {"circle", Path::circle(16, 16, 10), M_PI * 100},
        {"shape partly off the left and top edges", Path::rect(-5, -5, 10, 10), 25},
    };
    for (const Case& c : cases) {
        Canvas cv(32, 32, 1.0);
        cv.fill(c.path, rgb(255, 0, 0));
        EXPECT_NEAR(totalAlpha(cv), c.area, c.area * 0.01 + 0.05) << c.what;
    }
    Canvas cv(32, 32, 1.0);
    cv.fill(Path::rect(2.5, 2, 10, 10), rgb(255, 0, 0));
    EXPECT_NEAR(alphaAt(cv, 2, 5), 0.5f, 1e-4) << "a half-covered edge pixel";
    EXPECT_NEAR(alphaAt(cv, 5, 5), 1.0f, 1e-4);
}

TEST(Raster, OverlappingPiecesUniteButGlyphHolesStay) {
    // Two overlapping squares of opposite direction: a shape path unites them.
    Path p = Path::rect(0, 0, 10, 10);
    p.add(Path::polygon({{5, 0}, {5, 10}, {15, 10}, {15, 0}}));
    Canvas a(16, 16, 1.0);
    a.fill(p, rgb(0, 0, 0));
    EXPECT_NEAR(totalAlpha(a), 150, 0.1);
    // The same ring with non-zero winding keeps its hole.
    Path ring = Path::rect(0, 0, 12, 12);
    ring.add(Path::polygon({{3, 3}, {3, 9}, {9, 9}, {9, 3}}));
    ring.nonzero = true;
    Canvas b(16, 16, 1.0);
    b.fill(ring, rgb(0, 0, 0));
    EXPECT_NEAR(alphaAt(b, 6, 6), 0.f, 1e-4);
    EXPECT_NEAR(totalAlpha(b), 144 - 36, 0.1);
}

TEST(Raster, ClassesMatchAfterDownsampling) {
    // A picture drawn at 4x and reduced must equal the same drawing made at 1x.
    Canvas big(20, 20, 4.0), small(20, 20, 1.0);
    for (Canvas* c : {&big, &small}) {
        c->fill(Path::rect(4, 4, 12, 8), rgb(0, 128, 255));
    }
    Canvas reduced = big.downsampled(4);
    ASSERT_EQ(reduced.width(), 20);
    ASSERT_EQ(reduced.height(), 20);
    for (size_t i = 0; i < reduced.px().size(); ++i) {
        ASSERT_NEAR(reduced.px()[i], small.px()[i], 1e-4) << i;
    }
    // Straight-alpha bytes keep the colour of half-covered pixels.
    Canvas edge(4, 4, 1.0);
    edge.fill(Path::rect(0, 0, 2.5, 4), rgb(0, 128, 255));
    std::vector<uint8_t> b = edge.rgba8();
    EXPECT_EQ(b[2 * 4 + 2], 255);
    EXPECT_EQ(b[2 * 4 + 3], 128);
}

TEST(Sheet, TrimSnapsToWholeSmallClassPixelsAndKeepsFullFrames) {
    Canvas c(20, 20, 4.0);  // 80 x 80 pixels
    c.fill(Path::rect(5.1, 6.3, 3, 2), rgb(255, 255, 255));
    int x, y, w, h;
    trimRect(c, x, y, w, h);
    EXPECT_EQ(x % 4, 0);
    EXPECT_EQ(y % 4, 0);
    EXPECT_EQ(w % 4, 0);
    EXPECT_EQ(h % 4, 0);
    EXPECT_LE(x, 20);
    EXPECT_GE(x + w, 32);
    EXPECT_LE(y, 25);
    EXPECT_GE(y + h, 33);
    Canvas full(20, 20, 4.0);
    full.fill(Path::rect(0.5, 0.5, 19, 19), rgb(255, 255, 255));
    trimRect(full, x, y, w, h);
    EXPECT_EQ(w, 80) << "small margins are not worth a trim";
    EXPECT_EQ(h, 80);
}

TEST(Sheet, ShelfPackingNeverOverlapsAndFitsTheTexture) {
    std::vector<PackItem> items;
    for (int i = 0; i < 40; ++i) {
        items.push_back({10 + (i * 7) % 50, 8 + (i * 13) % 40});
    }
    int tw, th;
    auto pos = shelfPack(items, 2, tw, th);
    ASSERT_EQ(pos.size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_LE(pos[i].first + items[i].w, tw);
        EXPECT_LE(pos[i].second + items[i].h, th);
        for (size_t j = i + 1; j < items.size(); ++j) {
            bool apart = pos[i].first + items[i].w + 2 <= pos[j].first ||
                         pos[j].first + items[j].w + 2 <= pos[i].first ||
                         pos[i].second + items[i].h + 2 <= pos[j].second ||
                         pos[j].second + items[j].h + 2 <= pos[i].second;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
}

TEST(Sheet, PlistCarriesFramesTrimAndTexture) {
    std::vector<SheetFrame> frames = {{"b.png", 10, 0, 20, 30, 1.5, -2, 4, 6, 32, 40},
                                      {"a.png", 0, 0, 8, 8, 0, 0, 0, 0, 8, 8}};
    std::string t = plistText(frames, "x.png", 64, 32);
    EXPECT_LT(t.find("<key>a.png</key>"), t.find("<key>b.png</key>")) << "frames sorted by name";
    EXPECT_NE(t.find("<string>{{10,0},{20,30}}</string>"), std::string::npos);
    EXPECT_NE(t.find("<string>{1.5,-2}</string>"), std::string::npos);
    EXPECT_NE(t.find("<string>{{4,6},{20,30}}</string>"), std::string::npos);
    EXPECT_NE(t.find("<string>{32,40}</string>"), std::string::npos);
    EXPECT_NE(t.find("<key>textureFileName</key>\n        <string>x.png</string>"),
              std::string::npos);
    EXPECT_NE(t.find("<key>format</key>\n        <integer>2</integer>"), std::string::npos);
    EXPECT_NE(t.find("<string>{64,32}</string>"), std::string::npos);
    EXPECT_EQ(t.find("<true/>"), std::string::npos) << "never rotated";
}

TEST(Sheet, TrimmedFrameOffsetPointsFromTheCentreTowardsTheArt) {
    // A dot in the top-left corner of a 40 x 40 point frame: the trimmed
    // rectangle's centre lies left of and above the untrimmed centre, which
    // the plist gives as a negative x and (y up) a positive y offset.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("tapband_art_sheet_test_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    Options o;
    o.packageDir = (dir / "package").string();
    o.stagingDir = (dir / "staging").string();
    Gen g(o);
    g.sheet(
        "images", Tree::PACKAGE, "t.plist",
        {{"dot.png", 40, 40, [](Canvas& c) { c.fill(Path::rect(2, 2, 6, 6), rgb(255, 0, 0)); }}});
    ASSERT_TRUE(g.ok());
    for (const auto& [cls, scale] : Gen::classes()) {
        std::ifstream f(dir / "package" / "images" / cls / "t.plist");
        std::stringstream s;
        s << f.rdbuf();
        std::string t = s.str();
        // Trim snaps to whole 1x pixels: the dot's 6 x 6 points stay 6 x 6.
        std::string rect = "{{" + std::to_string(2 * scale) + "," + std::to_string(2 * scale) +
                           "},{" + std::to_string(6 * scale) + "," + std::to_string(6 * scale) +
                           "}}";
        EXPECT_NE(t.find("<string>" + rect + "</string>"), std::string::npos) << cls << "\n" << t;
        std::string off =
            "{" + std::to_string(-15 * scale) + "," + std::to_string(15 * scale) + "}";
        EXPECT_NE(t.find("<string>" + off + "</string>"), std::string::npos) << cls << "\n" << t;
        EXPECT_TRUE(std::filesystem::exists(dir / "package" / "images" / cls / "t.png"));
    }
    std::filesystem::remove_all(dir);
}
