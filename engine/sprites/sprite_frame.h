#pragma once
// A rectangle of a texture with the trim information of a sprite sheet:
// whether it is stored rotated (90 degrees clockwise), its offset from the
// centre of the untrimmed picture and that picture's original size.

#include <string>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

class Texture2D;

class SpriteFrame : public Ref {
public:
    // Points.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);
    // Pixels (what sheets store).
    static SpriteFrame* createWithTextureInPixels(Texture2D* texture, const Rect& rect,
                                                  bool rotated, const Vec2& offset,
                                                  const Size& originalSize);
    // Loads the picture through the texture cache; nullptr when it cannot.
    static SpriteFrame* create(const std::string& filename, const Rect& rect);

    bool initWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                         const Size& originalSize);
    bool initWithTextureInPixels(Texture2D* texture, const Rect& rect, bool rotated,
                                 const Vec2& offset, const Size& originalSize);
    ~SpriteFrame() override;

    Texture2D* getTexture() const { return texture_; }
    void setTexture(Texture2D* texture);
    const Rect& getRect() const { return rect_; }
    const Rect& getRectInPixels() const { return rectInPixels_; }
    void setRect(const Rect& rect);
    bool isRotated() const { return rotated_; }
    void setRotated(bool rotated) { rotated_ = rotated; }
    // Centre of the trimmed rectangle relative to the centre of the untrimmed picture.
    const Vec2& getOffset() const { return offset_; }
    const Vec2& getOffsetInPixels() const { return offsetInPixels_; }
    void setOffset(const Vec2& offset);
    const Size& getOriginalSize() const { return originalSize_; }
    const Size& getOriginalSizeInPixels() const { return originalSizeInPixels_; }

    SpriteFrame* clone() const;

protected:
    SpriteFrame() = default;

private:
    Texture2D* texture_ = nullptr;  // retained
    Rect rect_;
    Rect rectInPixels_;
    bool rotated_ = false;
    Vec2 offset_;
    Vec2 offsetInPixels_;
    Size originalSize_;
    Size originalSizeInPixels_;
};

}  // namespace engine
