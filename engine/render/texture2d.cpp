/*
 * Turns RGBA8888 pictures or ready-packed pixels into GL textures and keeps the facts that drawing
 * code asks for: sizes, format, opacity and the bands of visible rows. A picture passes through
 * format choice, conversion and upload, and is then scanned for opacity and bands; raw data goes
 * straight to upload. Fields describing the pixels are written only after upload succeeds. Upload
 * also succeeds without a GL context, leaving the name at 0, so a texture can be measured but not
 * drawn. After a context loss, dropGLName must come before reloadWithImage so that a new name is
 * generated.
 */
#include "engine/render/texture2d.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/render/gl_state.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

// Read when a picture's format is resolved, so a change affects later textures only; a reload
// keeps the format the texture already has.
PixelFormat g_defaultAlphaPixelFormat = PixelFormat::RGBA8888;

struct GLFormat {
    GLenum format;
    GLenum type;
};

GLFormat glFormatOf(PixelFormat f) {
    switch (f) {
        case PixelFormat::RGB888:
            return {GL_RGB, GL_UNSIGNED_BYTE};
        case PixelFormat::RGB565:
            return {GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        case PixelFormat::RGBA4444:
            return {GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4};
        case PixelFormat::RGB5A1:
            return {GL_RGBA, GL_UNSIGNED_SHORT_5_5_5_1};
        case PixelFormat::A8:
            return {GL_ALPHA, GL_UNSIGNED_BYTE};
        case PixelFormat::AUTO:
        case PixelFormat::RGBA8888:
            break;
    }
    return {GL_RGBA, GL_UNSIGNED_BYTE};
}

// An explicit request wins even if it drops alpha. With AUTO and a default of RGBA4444, a picture
// with alpha becomes RGBA4444 and one without becomes RGB565, both 16 bits. With a default of
// RGBA8888 or A8, a picture without alpha becomes RGB888.
PixelFormat resolveFormat(PixelFormat requested, bool hasAlpha) {
    if (requested != PixelFormat::AUTO) {
        return requested;
    }
    PixelFormat def = g_defaultAlphaPixelFormat;
    if (hasAlpha) {
        return def == PixelFormat::AUTO ? PixelFormat::RGBA8888 : def;
    }
    // Opaque pictures need no alpha bits: keep the default's depth.
    return Texture2D::bitsPerPixel(def) == 16 ? PixelFormat::RGB565 : PixelFormat::RGB888;
}

// Assumes rows without padding, as convertFromRGBA8888 produces them. Widening to size_t before
// multiplying avoids int overflow on large sides.
size_t storageBytes(PixelFormat format, int pixelsWide, int pixelsHigh) {
    return static_cast<size_t>(pixelsWide) * static_cast<size_t>(pixelsHigh) *
           static_cast<size_t>(Texture2D::bitsPerPixel(format)) / 8;
}

// GL assumes each row starts at a multiple of this value, while the rows here are tightly packed.
// Five RGB888 pixels make 15 bytes, so the answer is 1; with GL's default of 4 it would step 16
// bytes per row, skewing the picture and reading past the buffer.
GLint unpackAlignment(size_t rowBytes) {
    if (rowBytes % 8 == 0) {
        return 8;
    }
    if (rowBytes % 4 == 0) {
        return 4;
    }
    if (rowBytes % 2 == 0) {
        return 2;
    }
    return 1;
}

}  // namespace

void Texture2D::setDefaultAlphaPixelFormat(PixelFormat format) {
    g_defaultAlphaPixelFormat = format == PixelFormat::AUTO ? PixelFormat::RGBA8888 : format;
}

PixelFormat Texture2D::getDefaultAlphaPixelFormat() {
    return g_defaultAlphaPixelFormat;
}

int Texture2D::bitsPerPixel(PixelFormat format) {
    switch (format) {
        case PixelFormat::RGB888:
            return 24;
        case PixelFormat::RGB565:
        case PixelFormat::RGBA4444:
        case PixelFormat::RGB5A1:
            return 16;
        case PixelFormat::A8:
            return 8;
        case PixelFormat::AUTO:
        case PixelFormat::RGBA8888:
            break;
    }
    return 32;
}

// Reads n * 4 bytes from in. Narrower channels keep their top bits with no rounding or dithering,
// and formats without alpha simply drop it; colours are not multiplied by alpha here.
std::vector<uint8_t> Texture2D::convertFromRGBA8888(const uint8_t* in, size_t n,
                                                    PixelFormat format) {
    std::vector<uint8_t> out;
    auto put16 = [&out](size_t i, unsigned v) {
        // Packed 16-bit formats are uploaded as native shorts.
        uint16_t s = static_cast<uint16_t>(v);
        std::memcpy(out.data() + i * 2, &s, 2);
    };
    switch (format) {
        case PixelFormat::AUTO:
        case PixelFormat::RGBA8888:
            out.assign(in, in + n * 4);
            break;
        case PixelFormat::RGB888:
            out.resize(n * 3);
            for (size_t i = 0; i < n; ++i) {
                out[i * 3] = in[i * 4];
                out[i * 3 + 1] = in[i * 4 + 1];
                out[i * 3 + 2] = in[i * 4 + 2];
            }
            break;
        case PixelFormat::RGB565:
            out.resize(n * 2);
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* p = in + i * 4;
                // Red takes the top 5 bits, green 6, blue the low 5. For (255, 128, 0) that is 31
                // << 11 | 32 << 5 | 0 = 0xFC00.
                put16(i, ((p[0] >> 3u) << 11u) | ((p[1] >> 2u) << 5u) | (p[2] >> 3u));
            }
            break;
        case PixelFormat::RGBA4444:
            out.resize(n * 2);
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* p = in + i * 4;
                put16(i, ((p[0] >> 4u) << 12u) | ((p[1] >> 4u) << 8u) | ((p[2] >> 4u) << 4u) |
                             (p[3] >> 4u));
            }
            break;
        case PixelFormat::RGB5A1:
            out.resize(n * 2);
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* p = in + i * 4;
                // Alpha shrinks to its top bit: 128 and above become 1, 127 and below become 0.
                put16(i, ((p[0] >> 3u) << 11u) | ((p[1] >> 3u) << 6u) | ((p[2] >> 3u) << 1u) |
                             (p[3] >> 7u));
            }
            break;
        case PixelFormat::A8:
            out.resize(n);
            for (size_t i = 0; i < n; ++i) {
                out[i] = in[i * 4 + 3];
            }
            break;
    }
    return out;
}

Texture2D* Texture2D::createWithImage(const Image& image, PixelFormat format) {
    auto* t = new Texture2D();
    return finishCreate(t, t->initWithImage(image, format));
}

Texture2D* Texture2D::createWithData(const void* data, size_t dataLen, PixelFormat format,
                                     int pixelsWide, int pixelsHigh,
                                     const Size& contentSizeInPixels) {
    auto* t = new Texture2D();
    return finishCreate(
        t, t->initWithData(data, dataLen, format, pixelsWide, pixelsHigh, contentSizeInPixels));
}

Texture2D::~Texture2D() {
    // The cache keys its reload pictures by raw pointer without retaining the texture, so the
    // entry must go before this object does, or reloadAllTextures would follow a dead pointer.
    if (reloadRegistered_) {
        TextureCache::getInstance()->removeReloadImage(this);
    }
    if (name_ && gl::hasCurrentContext()) {
        gl::deleteTexture(name_);
    }
}

namespace {

// Image pixels are RGBA8888.
bool allOpaque(const Image& image) {
    // A picture without an alpha channel is settled at once; otherwise the scan stops at the first
    // texel whose alpha is below 255.
    if (!image.hasAlpha()) {
        return true;
    }
    const uint8_t* p = image.getData();
    const size_t n = static_cast<size_t>(image.getWidth()) * static_cast<size_t>(image.getHeight());
    for (size_t i = 0; i < n; ++i) {
        if (p[i * 4 + 3] != 255) {
            return false;
        }
    }
    return true;
}

// Runs of rows that hold any texel not fully transparent, gaps of a few rows
// merged, each with the columns its texels reach; only kept when they leave
// out a good share of the picture.
std::vector<Texture2D::RowBand> rowBands(const Image& image) {
    constexpr int kGap = 8;
    constexpr int kMaxBands = 6;
    std::vector<Texture2D::RowBand> bands;
    if (!image.hasAlpha()) {
        return bands;
    }
    const int w = image.getWidth();
    const int h = image.getHeight();
    const uint8_t* p = image.getData();
    for (int y = 0; y < h; ++y) {
        const uint8_t* row = p + static_cast<size_t>(y) * static_cast<size_t>(w) * 4;
        int left = 0;
        while (left < w && row[left * 4 + 3] == 0) {
            ++left;
        }
        if (left == w) {
            continue;
        }
        int right = w;
        // Needs no lower bound: the row is known to hold a visible texel at left, so the scan
        // stops there at the latest.
        while (row[(right - 1) * 4 + 3] == 0) {
            --right;
        }
        // end is exclusive, so the difference is the number of empty rows in between. After a band
        // with end 10, row 17 leaves 7 empty rows and joins it, while row 18 leaves 8 and starts a
        // new band.
        if (!bands.empty() && y - bands.back().end < kGap) {
            Texture2D::RowBand& b = bands.back();
            b.end = y + 1;
            b.left = std::min(b.left, left);
            b.right = std::max(b.right, right);
        } else {
            bands.push_back({y, y + 1, left, right});
        }
    }
    long long used = 0;
    for (const Texture2D::RowBand& b : bands) {
        used += static_cast<long long>(b.end - b.first) * (b.right - b.left);
    }
    // Bands are kept only if there are at most 6 and their rectangles cover no more than 70% of
    // the picture. For 100x100, an area of 7000 is kept and 7001 is not. A fully transparent
    // picture also ends with an empty list, so empty means "no band information", not "nothing
    // visible".
    if (bands.empty() || static_cast<int>(bands.size()) > kMaxBands ||
        used * 10 > static_cast<long long>(w) * h * 7) {
        bands.clear();
    }
    return bands;
}

}  // namespace

bool Texture2D::initWithImage(const Image& image, PixelFormat format) {
    if (image.isEmpty()) {
        engine::log("Texture2D: empty image");
        return false;
    }
    PixelFormat f = resolveFormat(format, image.hasAlpha());
    std::vector<uint8_t> converted = convertFromRGBA8888(
        image.getData(), static_cast<size_t>(image.getWidth()) * image.getHeight(), f);
    if (!initWithData(
            converted.data(), converted.size(), f, image.getWidth(), image.getHeight(),
            Size(static_cast<float>(image.getWidth()), static_cast<float>(image.getHeight())))) {
        return false;
    }
    // These must follow initWithData, which resets all three to what raw data alone can tell.
    premultipliedAlpha_ = image.hasPremultipliedAlpha();
    opaque_ = allOpaque(image);
    rowBands_ = rowBands(image);
    return true;
}

bool Texture2D::initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide,
                             int pixelsHigh, const Size& contentSizeInPixels) {
    if (format == PixelFormat::AUTO) {
        format = PixelFormat::RGBA8888;
    }
    if (pixelsWide <= 0 || pixelsHigh <= 0) {
        engine::log("Texture2D: bad size %dx%d", pixelsWide, pixelsHigh);
        return false;
    }
    size_t need = storageBytes(format, pixelsWide, pixelsHigh);
    // Extra bytes are accepted and ignored; too few are refused because glTexImage2D would read
    // past the end of data.
    if (data && dataLen < need) {
        engine::log("Texture2D: %zu bytes given, %zu needed", dataLen, need);
        return false;
    }
    if (!upload(data, format, pixelsWide, pixelsHigh)) {
        return false;
    }
    pixelsWide_ = pixelsWide;
    pixelsHigh_ = pixelsHigh;
    contentSizeInPixels_ = contentSizeInPixels;
    format_ = format;
    premultipliedAlpha_ = false;
    // For raw data the pixels are not examined: a format with an alpha channel counts as not
    // opaque even if each alpha happens to be full.
    opaque_ = format == PixelFormat::RGB888 || format == PixelFormat::RGB565;
    rowBands_.clear();
    return true;
}

// Shared by first creation and reload. An existing name is reused, and only a zero name makes GL
// generate one. On a glTexImage2D error the name is deleted and zeroed, so a failed re-upload also
// loses the previous GL contents.
bool Texture2D::upload(const void* data, PixelFormat format, int pixelsWide, int pixelsHigh) {
    if (!gl::hasCurrentContext()) {
        return true;  // sizes only
    }
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (maxSide > 0 && (pixelsWide > maxSide || pixelsHigh > maxSide)) {
        engine::log("Texture2D: %dx%d is over the GL limit of %d, skipped", pixelsWide, pixelsHigh,
                    maxSide);
        return false;
    }
    std::vector<uint8_t> zeros;
    size_t rowBytes = static_cast<size_t>(pixelsWide) * bitsPerPixel(format) / 8;
    // glTexImage2D accepts a null pointer but leaves the texels undefined, so a cleared buffer is
    // passed instead. Running out of memory for it is reported as a failed upload rather than
    // thrown.
    if (!data) {
        try {
            zeros.assign(rowBytes * static_cast<size_t>(pixelsHigh), 0);
        } catch (const std::bad_alloc&) {
            engine::log("Texture2D: out of memory for %dx%d, skipped", pixelsWide, pixelsHigh);
            return false;
        }
        data = zeros.data();
    }
    if (!name_) {
        glGenTextures(1, &name_);
    }
    gl::bindTexture2D(name_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, unpackAlignment(rowBytes));
    applyTexParameters();
    GLFormat gf = glFormatOf(format);
    // Empties errors left by earlier GL calls; otherwise the check after glTexImage2D could blame
    // this upload for one of them.
    while (glGetError() != GL_NO_ERROR) {
    }
    // ES 2 requires the internal format to equal the format, so the packed depth is chosen by
    // gf.type alone.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(gf.format), pixelsWide, pixelsHigh, 0,
                 gf.format, gf.type, data);
    GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        engine::log("Texture2D: glTexImage2D %dx%d failed (0x%x)", pixelsWide, pixelsHigh, err);
        gl::deleteTexture(name_);
        name_ = 0;
        return false;
    }
    return true;
}

// Acts on whichever texture is bound, so callers bind name_ first. No mipmaps are made, so the
// minifying filter must not be a mipmap one; that and edge clamping are also what core ES 2
// demands of sides that are not powers of two.
void Texture2D::applyTexParameters() {
    GLint filter = antiAlias_ ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

Size Texture2D::getContentSize() const {
    float scale = Director::getInstance()->getContentScaleFactor();
    // 200 pixels at a scale factor of 2 give 100 points. The factor is read on each call, so the
    // result follows later changes to it.
    return contentSizeInPixels_ / scale;
}

size_t Texture2D::getByteSize() const {
    return storageBytes(format_, pixelsWide_, pixelsHigh_);
}

void Texture2D::setAntiAliasTexParameters() {
    setFiltering(true);
}

void Texture2D::setAliasTexParameters() {
    setFiltering(false);
}

void Texture2D::setFiltering(bool antiAlias) {
    // Stored even when there is no GL texture yet; upload applies it once a name exists, and again
    // after a reload.
    antiAlias_ = antiAlias;
    if (name_ && gl::hasCurrentContext()) {
        gl::bindTexture2D(name_);
        applyTexParameters();
    }
}

bool Texture2D::reloadWithImage(const Image& image) {
    if (image.isEmpty()) {
        return false;
    }
    // Converts to format_ instead of resolving a format again, so a changed default does not alter
    // this texture.
    std::vector<uint8_t> converted = convertFromRGBA8888(
        image.getData(), static_cast<size_t>(image.getWidth()) * image.getHeight(), format_);
    if (!upload(converted.data(), format_, image.getWidth(), image.getHeight())) {
        return false;
    }
    // With unchanged pixel sizes the old content size stays, since initWithData may have been
    // given one that differs from the texture's sides. Only a picture of another size replaces it.
    if (image.getWidth() != pixelsWide_ || image.getHeight() != pixelsHigh_) {
        contentSizeInPixels_ =
            Size(static_cast<float>(image.getWidth()), static_cast<float>(image.getHeight()));
    }
    pixelsWide_ = image.getWidth();
    pixelsHigh_ = image.getHeight();
    premultipliedAlpha_ = image.hasPremultipliedAlpha();
    opaque_ = allOpaque(image);
    rowBands_ = rowBands(image);
    return true;
}

}  // namespace engine
