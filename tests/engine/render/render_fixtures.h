/*
 * Gives render tests a scratch directory, pictures computed from a colour function, and sprite
 * sheets made of a PNG atlas and a matching plist. writeSheet ties these together: it draws the
 * atlas with makePicture and atlasColor, describes kSheetFrames as plist text and stores both
 * files in a TempDir. The directory also purges the entries cached by the shared FileUtils
 * instance when it is created and destroyed. The ASSERT macros in the writing helpers end the
 * helper and record a failure, but do not return from the calling test.
 */
#pragma once
// Pictures and sheets the render tests generate on the fly.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/base/types.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"

namespace tapband_test {

// A fresh directory per test under the build tree, removed afterwards.
class TempDir {
public:
    // The path is built from suite and test name, or "t" outside a test, so a test should hold one
    // TempDir at a time: a second one would empty the first. Slashes, which parameterised tests
    // have in their names, become underscores to keep it a single directory level.
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "t";
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        path_ = std::string(TAPBAND_BINARY_DIR) + "/test_tmp/" + name;
        // Clears what an interrupted earlier run may have left behind.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        // The path may have been used before, so lookups cached for its former contents must not
        // survive.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    ~TempDir() {
        // The error_code overload reports failure without throwing, and an exception leaving a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Calls colorAt once per pixel, row by row, and packs the results as four bytes in the order r, g,
// b, a.
inline engine::Image makePicture(int w, int h,
                                 const std::function<engine::Color4B(int x, int y)>& colorAt) {
    std::vector<uint8_t> px(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            engine::Color4B c = colorAt(x, y);
            // Rows follow each other without padding: in a picture 8 wide, pixel (3, 2) starts at
            // byte (2 * 8 + 3) * 4 = 76. The cast makes the product size_t rather than int.
            uint8_t* p = px.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    engine::Image image;
    image.initWithRawData(px.data(), w, h);
    return image;
}

// Every texel differs from its neighbours by at least 4 levels and is opaque,
// so a pixel on screen names the texel it came from.
inline engine::Color4B atlasColor(int x, int y) {
    // The casts wrap at 256: column 61 gives 252, column 62 gives 0 and column 63 gives 4. Values
    // stay distinct across 64 columns or rows and repeat after that, so a larger atlas would be
    // ambiguous.
    return engine::Color4B(static_cast<uint8_t>(8 + x * 4), static_cast<uint8_t>(8 + y * 4), 200,
                           255);
}

inline void writeFile(const std::string& path, const std::string& text) {
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, text.data(), text.size()));
}

// The body is inserted unescaped and must already be valid plist XML.
inline std::string plistDocument(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           body + "\n</plist>\n";
}

}  // namespace tapband_test

namespace tapband_test {

// sourceW and sourceH are the size before trimming: trim.png keeps 6 x 4 of a 10 x 8 picture. The
// rotated rot.png is listed as 10 x 6 but covers columns 16 to 21 and rows 0 to 9.
struct SheetFrame {
    const char* name;
    int x, y, w, h;  // unrotated size; a rotated frame occupies h x w in the atlas
    bool rotated;
    float offsetX, offsetY;
    int sourceW, sourceH;
};

// The frames every sheet test uses: untrimmed, rotated, trimmed.
inline const SheetFrame kSheetFrames[] = {
    {"plain.png", 0, 0, 8, 6, false, 0.f, 0.f, 8, 6},
    {"rot.png", 16, 0, 10, 6, true, 0.f, 0.f, 10, 6},
    {"trim.png", 32, 0, 6, 4, false, 1.f, -1.f, 10, 8},
};

// Writes "<base>.png" (a 64 x 32 atlas of atlasColor texels) and "<base>.plist"
// in the given format (2 or 3); the metadata names the texture unless told not to.
inline void writeSheet(const TempDir& dir, const std::string& base, int format,
                       bool withMetadata = true, const std::string& textureName = "") {
    engine::Image atlas = makePicture(64, 32, atlasColor);
    ASSERT_TRUE(atlas.saveToFile(dir.file(base + ".png")));
    std::string frames;
    char buf[1024];
    for (const SheetFrame& f : kSheetFrames) {
        // Both layouts carry the same numbers under different keys, with the unrotated size plus a
        // rotation flag. Any format other than 2 takes the second layout, which also gives each
        // frame an alias such as alias_rot.png.
        if (format == 2) {
            std::snprintf(buf, sizeof(buf),
                          "<key>%s</key><dict>"
                          "<key>frame</key><string>{{%d,%d},{%d,%d}}</string>"
                          "<key>offset</key><string>{%g,%g}</string>"
                          "<key>rotated</key><%s/>"
                          "<key>sourceColorRect</key><string>{{0,0},{%d,%d}}</string>"
                          "<key>sourceSize</key><string>{%d,%d}</string></dict>",
                          f.name, f.x, f.y, f.w, f.h, f.offsetX, f.offsetY,
                          f.rotated ? "true" : "false", f.w, f.h, f.sourceW, f.sourceH);
        } else {
            std::snprintf(buf, sizeof(buf),
                          "<key>%s</key><dict>"
                          "<key>aliases</key><array><string>alias_%s</string></array>"
                          "<key>spriteOffset</key><string>{%g,%g}</string>"
                          "<key>spriteSize</key><string>{%d,%d}</string>"
                          "<key>spriteSourceSize</key><string>{%d,%d}</string>"
                          "<key>textureRect</key><string>{{%d,%d},{%d,%d}}</string>"
                          "<key>textureRotated</key><%s/></dict>",
                          f.name, f.name, f.offsetX, f.offsetY, f.w, f.h, f.sourceW, f.sourceH, f.x,
                          f.y, f.w, f.h, f.rotated ? "true" : "false");
        }
        // Appending copies the text, so buf can be reused for the next frame.
        frames += buf;
    }
    std::string meta;
    if (withMetadata) {
        // An empty textureName falls back to the atlas written above; another name lets a test
        // point the sheet elsewhere. The temporary string behind c_str() lives until the call
        // ends.
        std::snprintf(buf, sizeof(buf),
                      "<key>metadata</key><dict><key>format</key><integer>%d</integer>"
                      "<key>textureFileName</key><string>%s</string>"
                      "<key>size</key><string>{64,32}</string></dict>",
                      format, textureName.empty() ? (base + ".png").c_str() : textureName.c_str());
        meta = buf;
    } else if (format == 3) {
        // Without full metadata a format 3 sheet still states its number but no texture name,
        // whereas a format 2 sheet gets no metadata at all.
        meta = "<key>metadata</key><dict><key>format</key><integer>3</integer></dict>";
    }
    writeFile(dir.file(base + ".plist"), plistDocument("<dict><key>frames</key><dict>" + frames +
                                                       "</dict>" + meta + "</dict>"));
}

}  // namespace tapband_test
