// Pictures arrive from downloaded archives. Starting from random bytes a
// fuzzer rarely gets past PNG's signature and checksums, so each input also
// drives a damaged copy of a valid file: the first bytes choose the picture's
// size and colour type, the rest are XORed into the encoded file. Both the raw
// input and the damaged file must decode or fail cleanly.

#include <png.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "engine/render/image.h"

namespace {

std::vector<uint8_t> encode(png_uint_32 format, png_uint_32 w, png_uint_32 h,
                            const std::vector<uint8_t>& pixels) {
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = w;
    img.height = h;
    img.format = format;
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&img, nullptr, &size, 0, pixels.data(), 0, nullptr)) {
        return {};
    }
    std::vector<uint8_t> out(size);
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, pixels.data(), 0, nullptr)) {
        return {};
    }
    out.resize(size);
    return out;
}

void decode(const std::vector<uint8_t>& bytes) {
    engine::Image image;
    if (image.initWithPngData(bytes.data(), bytes.size(), bytes.size() % 2 == 0)) {
        if (image.getDataLen() !=
            static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight()) * 4) {
            __builtin_trap();
        }
        (void)image.pixelAt(image.getWidth() - 1, image.getHeight() - 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::setLogSink([](const std::string&) {});  // failures are expected, by the million
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decode(std::vector<uint8_t>(data, data + size));
    if (size < 3) {
        return 0;
    }
    static const png_uint_32 kFormats[] = {PNG_FORMAT_GRAY,     PNG_FORMAT_GA,
                                           PNG_FORMAT_RGB,      PNG_FORMAT_RGBA,
                                           PNG_FORMAT_LINEAR_Y, PNG_FORMAT_LINEAR_RGB_ALPHA};
    png_uint_32 format = kFormats[data[0] % (sizeof(kFormats) / sizeof(kFormats[0]))];
    png_uint_32 w = 1 + data[1] % 16;
    png_uint_32 h = 1 + data[2] % 16;
    png_image shape;
    std::memset(&shape, 0, sizeof(shape));
    shape.version = PNG_IMAGE_VERSION;
    shape.width = w;
    shape.height = h;
    shape.format = format;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(shape));
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 31 + data[i % size]);
    }
    std::vector<uint8_t> file = encode(format, w, h, pixels);
    if (file.empty()) {
        return 0;
    }
    // Damage: pairs of (position, xor mask) after the three header bytes.
    for (size_t i = 3; i + 1 < size; i += 2) {
        file[data[i] * 7919u % file.size()] ^= data[i + 1];
    }
    if (size % 3 == 0 && file.size() > 8) {
        file.resize(8 + data[size - 1] % (file.size() - 8));  // and truncation
    }
    decode(file);
    return 0;
}
