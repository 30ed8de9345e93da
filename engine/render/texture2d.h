#pragma once
// A GL texture with its sizes. Without a current GL context (headless runs
// without GL) a texture still knows its sizes and format but has no GL name,
// so layout code behaves the same either way.

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

class Image;

enum class PixelFormat {
    AUTO,  // pictures with alpha take the default alpha format; opaque ones keep no alpha
    RGBA8888,
    RGB888,
    RGB565,
    RGBA4444,
    RGB5A1,
    A8,
};

class Texture2D : public Ref {
public:
    // The format pictures with transparency are stored in; RGBA8888 at start.
    static void setDefaultAlphaPixelFormat(PixelFormat format);
    static PixelFormat getDefaultAlphaPixelFormat();
    static int bitsPerPixel(PixelFormat format);
    // Converts width x height RGBA8888 pixels into format's packed layout.
    static std::vector<uint8_t> convertFromRGBA8888(const uint8_t* rgba, size_t pixelCount,
                                                    PixelFormat format);

    static Texture2D* createWithImage(const Image& image, PixelFormat format = PixelFormat::AUTO);
    // data is already in format's layout (or nullptr for a zero-filled texture).
    static Texture2D* createWithData(const void* data, size_t dataLen, PixelFormat format,
                                     int pixelsWide, int pixelsHigh,
                                     const Size& contentSizeInPixels);

    bool initWithImage(const Image& image, PixelFormat format = PixelFormat::AUTO);
    bool initWithData(const void* data, size_t dataLen, PixelFormat format, int pixelsWide,
                      int pixelsHigh, const Size& contentSizeInPixels);
    ~Texture2D() override;

    GLuint getName() const { return name_; }
    int getPixelsWide() const { return pixelsWide_; }
    int getPixelsHigh() const { return pixelsHigh_; }
    // Content size in points: pixels divided by the director's content scale factor.
    Size getContentSize() const;
    const Size& getContentSizeInPixels() const { return contentSizeInPixels_; }
    PixelFormat getPixelFormat() const { return format_; }
    bool hasPremultipliedAlpha() const { return premultipliedAlpha_; }
    // Every texel fully opaque (known for pictures; pixels given as data
    // count as opaque only in a format without alpha). Drawing code turns
    // blending off for these where the result is the same.
    bool isOpaque() const { return opaque_; }
    // For a mostly transparent picture, the runs of texel rows (top row 0,
    // [first, end)) outside which every texel is fully transparent, each
    // with the texel columns [left, right) that hold its visible texels;
    // empty when the picture is not mostly transparent (or not a picture).
    struct RowBand {
        int first;
        int end;
        int left;
        int right;
    };
    const std::vector<RowBand>& getRowBands() const { return rowBands_; }
    void setPremultipliedAlpha(bool on) { premultipliedAlpha_ = on; }
    // Storage bytes (pixelsWide x pixelsHigh x bytes per pixel), for memory figures.
    size_t getByteSize() const;

    // Linear filtering (anti-alias) or nearest (alias); clamp to edge either way.
    void setAntiAliasTexParameters();
    void setAliasTexParameters();
    bool isAntiAlias() const { return antiAlias_; }

    // The file the texture came from (empty for raw data); used to reload it.
    const std::string& getFilePath() const { return filePath_; }
    void setFilePath(const std::string& path) { filePath_ = path; }

    // Context loss: the old name is gone; forget it without deleting.
    void dropGLName() { name_ = 0; }
    // Re-creates the GL texture from a fresh picture, keeping this object's format.
    bool reloadWithImage(const Image& image);
    // Set by TextureCache while it keeps pixels to re-create this texture from.
    void setReloadRegistered(bool on) { reloadRegistered_ = on; }

protected:
    Texture2D() = default;

private:
    bool upload(const void* data, PixelFormat format, int pixelsWide, int pixelsHigh);
    void setFiltering(bool antiAlias);
    void applyTexParameters();

    GLuint name_ = 0;
    int pixelsWide_ = 0;
    int pixelsHigh_ = 0;
    Size contentSizeInPixels_;
    PixelFormat format_ = PixelFormat::RGBA8888;
    bool premultipliedAlpha_ = false;
    bool opaque_ = false;
    std::vector<RowBand> rowBands_;
    bool antiAlias_ = true;
    std::string filePath_;
    bool reloadRegistered_ = false;
};

}  // namespace engine
