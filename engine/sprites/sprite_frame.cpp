/*
 * Builds sprite frames and stores their measures in both points and pixels, converted with the
 * content scale in force at that moment. Creation runs through initWithTextureInPixels, which
 * takes pixels as the source and derives points by division. The setters for rectangle and offset
 * go the other way and multiply points up. The frame owns one reference to its texture, swapped in
 * setTexture and given back by the destructor.
 */
#include "engine/sprites/sprite_frame.h"

#include "engine/director/director.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"

namespace engine {

namespace {

float contentScale() {
    return Director::getInstance()->getContentScaleFactor();
}

Rect scaled(const Rect& r, float s) {
    return Rect(r.origin.x * s, r.origin.y * s, r.size.width * s, r.size.height * s);
}

}  // namespace

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    return createWithTexture(texture, rect, false, Vec2(), rect.size);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    auto* f = new SpriteFrame();
    return finishCreate(f, f->initWithTexture(texture, rect, rotated, offset, originalSize));
}

SpriteFrame* SpriteFrame::createWithTextureInPixels(Texture2D* texture, const Rect& rect,
                                                    bool rotated, const Vec2& offset,
                                                    const Size& originalSize) {
    auto* f = new SpriteFrame();
    return finishCreate(f,
                        f->initWithTextureInPixels(texture, rect, rotated, offset, originalSize));
}

SpriteFrame* SpriteFrame::create(const std::string& filename, const Rect& rect) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        return nullptr;
    }
    return createWithTexture(texture, rect);
}

// Scales points up and leaves the rest to the pixel version, which divides back: at scale 2 a rect
// of 10,20,30,40 is passed on as 20,40,60,80 and rect_ ends as 10,20,30,40 again.
bool SpriteFrame::initWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                  const Vec2& offset, const Size& originalSize) {
    float s = contentScale();
    return initWithTextureInPixels(texture, scaled(rect, s), rotated, offset * s, originalSize * s);
}

bool SpriteFrame::initWithTextureInPixels(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize) {
    setTexture(texture);
    // The scale must not be zero, because the point values come from dividing by it.
    float s = contentScale();
    rectInPixels_ = rect;
    rect_ = scaled(rect, 1.f / s);
    rotated_ = rotated;
    offsetInPixels_ = offset;
    offset_ = offset / s;
    originalSizeInPixels_ = originalSize;
    originalSize_ = originalSize / s;
    return true;
}

SpriteFrame::~SpriteFrame() {
    if (texture_) {
        texture_->release();
    }
}

void SpriteFrame::setTexture(Texture2D* texture) {
    if (texture == texture_) {
        return;
    }
    // Either side may be null: a null argument just drops the current reference.
    if (texture) {
        texture->retain();
    }
    if (texture_) {
        texture_->release();
    }
    texture_ = texture;
}

// Takes points; the original size and the offset stay as they were.
void SpriteFrame::setRect(const Rect& rect) {
    rect_ = rect;
    rectInPixels_ = scaled(rect, contentScale());
}

void SpriteFrame::setOffset(const Vec2& offset) {
    offset_ = offset;
    offsetInPixels_ = offset * contentScale();
}

SpriteFrame* SpriteFrame::clone() const {
    // Goes through the pixel values, so the copy's points are worked out at the present scale. The
    // texture is shared and gains a reference.
    return createWithTextureInPixels(texture_, rectInPixels_, rotated_, offsetInPixels_,
                                     originalSizeInPixels_);
}

}  // namespace engine
