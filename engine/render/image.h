#pragma once
// A decoded picture: 8-bit RGBA, rows from the top. PNG in (any colour type
// and bit depth) and PNG out (screenshots, contact sheets).

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/types.h"

namespace engine {

class Image {
public:
    Image() = default;

    // A name is resolved through FileUtils. False plus a log line when the
    // file is missing or not a valid PNG; the image is left empty then.
    bool initWithFile(const std::string& name, bool premultiplyAlpha = false);
    bool initWithPngData(const uint8_t* data, size_t size, bool premultiplyAlpha = false);
    // Copies width x height RGBA pixels (top row first).
    bool initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied = false);

    // Encodes as PNG. Premultiplied pixels are written as they are.
    bool encodePng(std::vector<uint8_t>& out) const;
    // Encodes and writes atomically; false plus a log line on failure.
    bool saveToFile(const std::string& path) const;

    void premultiplyAlpha();
    void flipVertically();

    bool isEmpty() const { return width_ == 0 || height_ == 0; }
    int getWidth() const { return width_; }
    int getHeight() const { return height_; }
    const uint8_t* getData() const { return data_.data(); }
    uint8_t* getData() { return data_.data(); }
    size_t getDataLen() const { return data_.size(); }
    bool hasPremultipliedAlpha() const { return premultiplied_; }
    // Whether the source carried transparency (alpha channel or tRNS).
    bool hasAlpha() const { return hasAlpha_; }
    // x from the left, y from the top; transparent black outside the picture.
    Color4B pixelAt(int x, int y) const;

private:
    std::vector<uint8_t> data_;
    int width_ = 0;
    int height_ = 0;
    bool premultiplied_ = false;
    bool hasAlpha_ = true;
};

}  // namespace engine
