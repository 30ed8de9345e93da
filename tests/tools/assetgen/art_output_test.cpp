// The generated package read back the way the game reads it: every sheet
// parses with the engine's plist reader and fits its texture, the three
// classes agree frame by frame, and every animation parses and names only
// pictures that exist.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "engine/anim/sam_data.h"
#include "engine/platform/plist.h"

namespace fs = std::filesystem;

namespace {

// The order matters: index k gives the class's scale as 1 << k, so 1, 2 and 4, and the first class
// supplies the sizes the others are compared with.
const char* const kClasses[3] = {"iPhone", "iPhoneRetina", "iPadRetina"};

// A file that can't be opened gives an empty string, which pngSize then refuses for its length.
std::string readAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Takes the size from the header at the start of a PNG: 8 bytes of signature, 4 of chunk length
// and 4 of chunk type put the width at byte 16 and the height at byte 20. Hence at least 24 bytes
// are needed. The comparison starts at 1 because the signature's first byte is not a letter.
bool pngSize(const fs::path& p, int& w, int& h) {
    std::string b = readAll(p);
    if (b.size() < 24 || b.compare(1, 3, "PNG") != 0) {
        return false;
    }
    // PNG numbers are big-endian: the bytes 0, 0, 2, 0 mean 512. Without the casts a byte from 128
    // up could turn negative where char is signed and spoil the higher bits.
    auto be = [&](size_t o) {
        return (uint8_t(b[o]) << 24) | (uint8_t(b[o + 1]) << 16) | (uint8_t(b[o + 2]) << 8) |
               uint8_t(b[o + 3]);
    };
    w = static_cast<int>(be(16));
    h = static_cast<int>(be(20));
    return true;
}

// "{{x,y},{w,h}}" or "{w,h}" into numbers.
std::vector<double> plistNumbers(const std::string& s) {
    std::vector<double> v;
    std::string cur;
    // A number is stored when a character that can't belong to it follows, so the added comma
    // flushes one that ends the text. "{{10,0},{20,30}}" gives 10, 0, 20, 30.
    for (char c : s + ",") {
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') {
            cur += c;
        } else if (!cur.empty()) {
            v.push_back(std::stod(cur));
            cur.clear();
        }
    }
    return v;
}

struct Frame {
    std::vector<double> rect, size;
};

const fs::path kPackageDir = fs::path(TAPBAND_PACKAGE_DIR);

class ArtOutput : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so an unbuilt package gives this
    // message instead of an exception from the directory iterator.
    void SetUp() override {
        if (!fs::exists(kPackageDir / "images" / "iPhone" / "menu.plist")) {
            FAIL() << "no generated pictures in " << kPackageDir << "; build the target assets";
        }
    }
};

}  // namespace

TEST_F(ArtOutput, SheetsParseFitTheirTexturesAndAgreeAcrossClasses) {
    int sheets = 0;
    for (const char* folder : {"images", "splash"}) {
        // The smallest class supplies the sheet names; the same name is then opened in the three
        // class folders.
        for (const auto& e : fs::directory_iterator(kPackageDir / folder / "iPhone")) {
            if (e.path().extension() != ".plist") {
                continue;
            }
            ++sheets;
            std::string name = e.path().filename().string();
            // Frame name to untrimmed size in points, filled by the first class and compared by
            // the other two.
            std::map<std::string, std::vector<double>> pointSizes;
            for (int k = 0; k < 3; ++k) {
                fs::path p = kPackageDir / folder / kClasses[k] / name;
                engine::Value v;
                std::string err;
                ASSERT_TRUE(engine::plist::parse(readAll(p), v, &err)) << p << ": " << err;
                const auto& root = v.asValueMap();
                ASSERT_TRUE(root.count("frames") && root.count("metadata")) << p;
                const auto& meta = root.at("metadata").asValueMap();
                EXPECT_EQ(meta.at("format").asInt(), 2) << p;
                std::string tex = meta.at("textureFileName").asString();
                int tw = 0, th = 0;
                ASSERT_TRUE(pngSize(p.parent_path() / tex, tw, th)) << p << " texture " << tex;
                // The size the sheet states must be the real pixel size of its texture.
                std::vector<double> sz = plistNumbers(meta.at("size").asString());
                ASSERT_EQ(sz.size(), 2u);
                EXPECT_EQ(sz[0], tw) << p;
                EXPECT_EQ(sz[1], th) << p;
                const auto& frames = root.at("frames").asValueMap();
                ASSERT_FALSE(frames.empty()) << p;
                for (const auto& [fname, fv] : frames) {
                    const auto& f = fv.asValueMap();
                    std::vector<double> r = plistNumbers(f.at("frame").asString());
                    std::vector<double> s = plistNumbers(f.at("sourceSize").asString());
                    ASSERT_EQ(r.size(), 4u) << fname;
                    // Position plus extent must stay inside the texture: x 10 with width 20
                    // reaches 30, so the texture must be at least 30 wide.
                    EXPECT_LE(r[0] + r[2], tw) << p << " " << fname;
                    EXPECT_LE(r[1] + r[3], th) << p << " " << fname;
                    // The packed rectangle is the trimmed picture, so it can't be larger than the
                    // untrimmed source.
                    EXPECT_LE(r[2], s[0]) << fname;
                    EXPECT_LE(r[3], s[1]) << fname;
                    // A frame 40 points wide has 40, 80 and 160 pixels in the three classes, and
                    // each comes back to 40. Dividing by a power of two is exact here, so the
                    // doubles can be compared for equality.
                    std::vector<double> pts = {s[0] / (1 << k), s[1] / (1 << k)};
                    if (k == 0) {
                        pointSizes[fname] = pts;
                    } else {
                        // Checked before the lookup with [], which would insert an empty entry for
                        // an unknown name and so distort the count compared after the loop.
                        ASSERT_TRUE(pointSizes.count(fname)) << name << " lacks " << fname;
                        EXPECT_EQ(pointSizes[fname], pts)
                            << name << " " << fname << " in " << kClasses[k];
                    }
                }
                // The frames seen so far are known to the first class, so an equal count means
                // that none is missing either.
                EXPECT_EQ(frames.size(), pointSizes.size()) << p;
            }
        }
    }
    // Keeps the test from passing because the folders hold next to nothing to check.
    EXPECT_GT(sheets, 100);
}

TEST_F(ArtOutput, AnimationsParseAndNameExistingPictures) {
    int animations = 0;
    for (const char* folder : {"images", "splash"}) {
        for (const auto& e : fs::directory_iterator(kPackageDir / folder)) {
            if (e.path().extension() != ".sam") {
                continue;
            }
            ++animations;
            std::string err;
            auto anim = engine::parseSamAnimation(readAll(e.path()), &err);
            ASSERT_TRUE(anim) << e.path() << ": " << err;
            EXPECT_FALSE(anim->sections.empty());
            // The animation images/x.sam belongs to the sheet images/iPhone/x.plist. The +=
            // appends the extension without adding a path separator.
            fs::path sheet = e.path().parent_path() / "iPhone" / e.path().stem();
            sheet += ".plist";
            engine::Value sheetValue;
            // An animation may come without a sheet; its pictures then have to exist as loose
            // files.
            if (fs::exists(sheet)) {
                ASSERT_TRUE(engine::plist::parse(readAll(sheet), sheetValue)) << sheet;
            }
            const auto& frames = sheetValue.asValueMap()["frames"].asValueMap();
            for (const auto& t : anim->tracks) {
                bool inSheet = frames.count(t.image) > 0;
                bool loose = fs::exists(e.path().parent_path() / "iPhone" / t.image);
                EXPECT_TRUE(inSheet || loose) << e.path().filename() << " names " << t.image;
            }
        }
    }
    EXPECT_GE(animations, 9);  // splash, staff roll, seven result mangas
}
