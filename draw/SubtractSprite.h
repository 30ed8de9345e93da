#pragma once
// A sprite drawn with a reverse-subtract blend equation: its picture is cut
// out of what lies beneath instead of painted over it. With the premultiplied
// blend function an opaque part clears colour and alpha to zero. The blend
// equations are restored after every draw.

#include <string>

#include "engine/sprites/sprite.h"

namespace draw {

class SubtractSprite : public engine::Sprite {
public:
    // A cached sprite frame of that name first, else the file.
    static SubtractSprite* create(const std::string& name);
    static SubtractSprite* createWithTexture(engine::Texture2D* texture);
    static SubtractSprite* createWithSpriteFrame(engine::SpriteFrame* frame);
    static SubtractSprite* create();

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;

protected:
    SubtractSprite() = default;
};

}  // namespace draw
