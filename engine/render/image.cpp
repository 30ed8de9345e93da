/*
 * Turns PNG data or raw RGBA pixels into one tightly packed buffer of four bytes per pixel, and
 * encodes it back to PNG. A file passes through initWithFile, initWithPngData and decodePng, which
 * fills a vector owned by its caller. libpng reports errors by a long jump back into decodePng, so
 * the code on that path holds nothing that needs a destructor. premultiplied_ records the alpha
 * form of the pixels and keeps them from being multiplied twice.
 */
#include "engine/render/image.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "engine/base/log.h"
#include "engine/platform/file_utils.h"

namespace engine {

namespace {

// Pictures made in memory (labels, screenshots, generated sheets) may be as
// large as this.
constexpr png_uint_32 kMaxDimension = 16384;
// Decoded pictures become textures: none the game uses is larger than 3366
// pixels on a side, and 4096 is what GL ES 2 hardware commonly allows. A
// larger file is refused from its header, before 64 MiB or more are allocated.
constexpr png_uint_32 kMaxDecodedSide = 4096;

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Compares with the bytes left instead of computing pos + length, which could wrap around: at pos
// 96 of 100, a request for 8 fails because 4 < 8. png_error does not return, so the copy runs only
// when all the bytes are there.
void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* r = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (r->size - r->pos < length) {
        png_error(png, "unexpected end of data");
    }
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
}

// Must not return to libpng. It leaves the message in the caller's buffer, which has to hold 256
// bytes, and jumps to the setjmp branch in decodePng.
void onPngError(png_structp png, png_const_charp message) {
    auto* text = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(text, 256, "%s", message ? message : "unknown error");
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

struct DecodeResult {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    bool hasAlpha = false;
};

// Plain C-style so longjmp never skips a C++ destructor: the pixel buffer is
// allocated by the caller once the header is known, through `allocate`.
bool decodePng(const uint8_t* data, size_t size, DecodeResult& result,
               uint8_t* (*allocate)(void*, size_t), void* allocCtx, char* error) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, error, onPngError, onPngWarning);
    if (!png) {
        std::snprintf(error, 256, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(error, 256, "out of memory");
        return false;
    }
    // Assigned after setjmp and read in the error branch, so it must be volatile to have a defined
    // value after the jump. While it is still null, png_free does nothing.
    png_bytep* volatile rows = nullptr;
    MemoryReader reader{data, size, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_free(png, rows);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &reader, readFromMemory);
    png_set_user_limits(png, kMaxDecodedSide, kMaxDecodedSide);
    png_read_info(png, info);
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    int colorType = png_get_color_type(png, info);
    int bitDepth = png_get_bit_depth(png, info);
    bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    result.hasAlpha = trns || (colorType & PNG_COLOR_MASK_ALPHA) != 0;

    // These transforms bring the colour types to RGBA with 8 bits per channel. A palette picture
    // becomes RGB and takes its alpha from tRNS, or 0xff from the filler when there is none.
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        png_set_palette_to_rgb(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) {
        png_set_expand_gray_1_2_4_to_8(png);
    }
    if (trns) {
        png_set_tRNS_to_alpha(png);
    }
    if (bitDepth == 16) {
        png_set_strip_16(png);
    }
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) {
        png_set_gray_to_rgb(png);
    }
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !trns) {
        png_set_filler(png, 0xff, PNG_FILLER_AFTER);
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // The rows are laid out w * 4 bytes apart below, so longer rows from libpng would run past the
    // end of the buffer.
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) {
        std::snprintf(error, 256, "unsupported pixel layout");
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    uint8_t* pixels = allocate(allocCtx, static_cast<size_t>(w) * h * 4);
    if (!pixels) {
        std::snprintf(error, 256, "out of memory for %ux%u pixels", static_cast<unsigned>(w),
                      static_cast<unsigned>(h));
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    rows = static_cast<png_bytep*>(png_malloc(png, sizeof(png_bytep) * h));
    for (png_uint_32 y = 0; y < h; ++y) {
        rows[y] = pixels + static_cast<size_t>(y) * w * 4;
    }
    png_read_image(png, rows);
    // Reads on to the end chunk, so a file cut off after its pixels is refused too.
    png_read_end(png, nullptr);
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    result.width = w;
    result.height = h;
    return true;
}

// Null when the memory is not there: nothing may be thrown through libpng.
uint8_t* allocateVector(void* ctx, size_t size) {
    auto* v = static_cast<std::vector<uint8_t>*>(ctx);
    try {
        // The vector stays the owner, so after a later decode error the pixels are freed when
        // initWithPngData returns.
        v->assign(size, 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return v->data();
}

}  // namespace

bool Image::initWithFile(const std::string& name, bool premultiply) {
    std::vector<uint8_t> bytes;
    if (!FileUtils::getInstance()->getFileData(name, bytes)) {
        engine::log("Image: cannot read %s", name.c_str());
        return false;
    }
    if (!initWithPngData(bytes.data(), bytes.size(), premultiply)) {
        engine::log("Image: %s is not a valid PNG", name.c_str());
        return false;
    }
    return true;
}

// The size is tested before the signature is compared, so short input is not read past its end.
// The members change only once decoding has succeeded; a failed call leaves the image as it was.
bool Image::initWithPngData(const uint8_t* data, size_t size, bool premultiply) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (!data || size < 8 || std::memcmp(data, kSignature, 8) != 0) {
        engine::log("Image: data is not PNG");
        return false;
    }
    std::vector<uint8_t> pixels;
    DecodeResult result;
    char error[256] = {0};
    if (!decodePng(data, size, result, allocateVector, &pixels, error)) {
        engine::log("Image: PNG decode failed: %s", error);
        return false;
    }
    data_ = std::move(pixels);
    width_ = static_cast<int>(result.width);
    height_ = static_cast<int>(result.height);
    hasAlpha_ = result.hasAlpha;
    // PNG stores straight alpha. A flag left from an earlier picture must be cleared first, or
    // premultiplyAlpha would return at once.
    premultiplied_ = false;
    if (premultiply) {
        premultiplyAlpha();
    }
    return true;
}

// rgba must hold width * height * 4 bytes outside this image's own buffer; null gives transparent
// black. A bad size leaves the image unchanged, while running out of memory empties it.
bool Image::initWithRawData(const uint8_t* rgba, int width, int height, bool premultiplied) {
    if (width <= 0 || height <= 0 || width > static_cast<int>(kMaxDimension) ||
        height > static_cast<int>(kMaxDimension)) {
        engine::log("Image: bad raw size %dx%d", width, height);
        return false;
    }
    // At the largest size this is 16384 * 16384 * 4 = 1 GiB, which still fits a 32-bit size_t.
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    try {
        if (rgba) {
            data_.assign(rgba, rgba + size);
        } else {
            data_.assign(size, 0);
        }
    } catch (const std::bad_alloc&) {
        data_.clear();
        width_ = height_ = 0;
        engine::log("Image: out of memory for %dx%d pixels", width, height);
        return false;
    }
    width_ = width;
    height_ = height;
    premultiplied_ = premultiplied;
    hasAlpha_ = true;
    return true;
}

// An empty image leaves out untouched; a failed encode clears it.
bool Image::encodePng(std::vector<uint8_t>& out) const {
    if (isEmpty()) {
        engine::log("Image: nothing to encode");
        return false;
    }
    png_image img;
    std::memset(&img, 0, sizeof(img));
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(width_);
    img.height = static_cast<png_uint_32>(height_);
    img.format = PNG_FORMAT_RGBA;
    // Compressing is most of the cost, so it is done once into a buffer that
    // is large enough whatever the compression achieves; asking for the size
    // first would compress the picture twice.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(img);
    out.resize(size);
    // size goes in as the buffer's capacity and comes back as the number of bytes written, hence
    // the second resize. A row stride of 0 means rows without gaps.
    if (!png_image_write_to_memory(&img, out.data(), &size, 0, data_.data(), 0, nullptr)) {
        engine::log("Image: PNG encode failed: %s", img.message);
        out.clear();
        return false;
    }
    out.resize(size);
    return true;
}

bool Image::saveToFile(const std::string& path) const {
    std::vector<uint8_t> bytes;
    if (!encodePng(bytes)) {
        return false;
    }
    if (!FileUtils::writeFileAtomically(path, bytes.data(), bytes.size())) {
        engine::log("Image: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

// Rounds to the nearest value: 200 at alpha 128 gives (25600 + 127) / 255 = 100. Alpha 255 keeps a
// colour as it is and alpha 0 makes it 0. The rounding loses detail, so the straight colours
// cannot be recovered exactly.
void Image::premultiplyAlpha() {
    if (premultiplied_) {
        return;
    }
    for (size_t i = 0; i + 3 < data_.size(); i += 4) {
        unsigned a = data_[i + 3];
        for (size_t c = 0; c < 3; ++c) {
            data_[i + c] = static_cast<uint8_t>((data_[i + c] * a + 127) / 255);
        }
    }
    premultiplied_ = true;
}

// Swaps row y with row height - 1 - y: of 5 rows, 0 and 4 then 1 and 3 trade places, and row 2
// stays.
void Image::flipVertically() {
    size_t row = static_cast<size_t>(width_) * 4;
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < height_ / 2; ++y) {
        uint8_t* a = data_.data() + static_cast<size_t>(y) * row;
        uint8_t* b = data_.data() + static_cast<size_t>(height_ - 1 - y) * row;
        std::memcpy(tmp.data(), a, row);
        std::memcpy(a, b, row);
        std::memcpy(b, tmp.data(), row);
    }
}

Color4B Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color4B(0, 0, 0, 0);
    }
    const uint8_t* p = data_.data() + (static_cast<size_t>(y) * width_ + x) * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

}  // namespace engine
