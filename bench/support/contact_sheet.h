#pragma once
// Joins screenshots into one contact sheet, four to a row at half size, so a
// whole set of screens can be looked at in one picture.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/image.h"

namespace bench_support {

// Writes DIR/contact.png from files (in their order); 1 when nothing could be
// written.
inline int contact(const std::string& dir, const std::vector<std::string>& files) {
    const int cellW = 192;
    const int cellH = 342;
    const int cols = 4;
    const int rows = static_cast<int>((files.size() + cols - 1) / cols);
    if (rows == 0) {
        return 1;
    }
    std::vector<uint8_t> sheet(static_cast<size_t>(cellW * cols) * cellH * rows * 4, 255);
    for (size_t i = 0; i < files.size(); ++i) {
        engine::Image img;
        if (!img.initWithFile(files[i])) {
            continue;
        }
        const int ox = static_cast<int>(i % cols) * cellW;
        const int oy = static_cast<int>(i / cols) * cellH;
        for (int y = 0; y < cellH - 2; ++y) {
            for (int x = 0; x < cellW - 2; ++x) {
                const int sx = x * img.getWidth() / cellW;
                const int sy = y * img.getHeight() / cellH;
                const uint8_t* src =
                    img.getData() + (static_cast<size_t>(sy) * img.getWidth() + sx) * 4;
                uint8_t* dst =
                    sheet.data() + (static_cast<size_t>(oy + y) * cellW * cols + ox + x) * 4;
                std::copy_n(src, 4, dst);
                dst[3] = 255;
            }
        }
    }
    engine::Image out;
    const std::string path = dir + "/contact.png";
    if (!out.initWithRawData(sheet.data(), cellW * cols, cellH * rows) || !out.saveToFile(path)) {
        return 1;
    }
    std::printf("%s: %zu shots\n", path.c_str(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::printf("  %zu: %s\n", i, std::filesystem::path(files[i]).filename().c_str());
    }
    return 0;
}

}  // namespace bench_support
