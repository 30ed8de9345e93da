#pragma once
// A sprite drawn twice side by side, the second copy mirrored left to right,
// so that a symmetric decoration needs only its left half as a picture. The
// node is as wide as the untrimmed picture plus its mirror; a trimmed frame
// keeps its transparent margins outside the pair.

#include <string>

#include "draw/SpriteCreate.h"
#include "engine/sprites/sprite.h"

namespace draw {

class MirrorSprite : public engine::Sprite {
public:
    // A cached frame, a cached texture, or the file; nullptr when none loads.
    static MirrorSprite* create(const std::string& name);
    static MirrorSprite* create(engine::SpriteFrame* frame);
    static MirrorSprite* create(engine::Texture2D* texture);

    void setContentSize(const engine::Size& size) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    using engine::Sprite::initWithTexture;
    bool initWithTexture(engine::Texture2D* texture, const engine::Rect& rect,
                         bool rotated) override;
    using engine::Sprite::setTextureRect;
    void setTextureRect(const engine::Rect& rect, bool rotated,
                        const engine::Size& untrimmedSize) override;
    void updateColor() override;
    void setTextureCoords(const engine::Rect& rect) override;

    // The strip: left edge top/bottom, middle top/bottom, right edge top/bottom.
    const engine::V3F_C4B_T2F* getMirrorVertices() const { return vertices_; }
    // Left, bottom, right, top space between the node's box and the picture.
    const engine::Rect& getMargins() const { return margins_; }

protected:
    MirrorSprite() = default;
    template <typename T>
    friend T* detail::createByFrame(engine::SpriteFrame*);

private:
    engine::V3F_C4B_T2F vertices_[6];
    engine::Rect margins_;  // origin = (left, bottom), size = (right, top)
};

}  // namespace draw
