#pragma once
// A rounded rectangle of any size made from one corner picture: the picture
// sits unchanged in the top-left corner and mirrored in the other three; the
// edges stretch its right column or bottom row and the middle takes its
// bottom-right texel. Left alone the node is a square twice the picture's size.

#include <GLES2/gl2.h>

#include <string>

#include "draw/SpriteCreate.h"
#include "engine/sprites/sprite.h"

namespace draw {

class RoundRectLayer : public engine::Sprite {
public:
    // One triangle strip over the 4 x 4 vertex grid: three columns joined by
    // degenerate triangles.
    static const GLushort g_Index[28];

    // "round.png".
    static RoundRectLayer* create();
    // A cached frame, a cached texture, or the file; nullptr when none loads.
    static RoundRectLayer* create(const std::string& name);
    static RoundRectLayer* create(engine::SpriteFrame* frame);
    static RoundRectLayer* create(engine::Texture2D* texture);

    // All four corners x points.
    void setCornerSize(float x);
    // Top corners size.width, bottom corners size.height.
    void setCornerSize(const engine::Size& size);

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

    const engine::V3F_C4B_T2F* getVertices() const { return vertices_; }
    // Top-left, top-right, bottom-left, bottom-right.
    const float* getCornerSizes() const { return corners_; }

protected:
    RoundRectLayer() = default;
    template <typename T>
    friend T* detail::createByFrame(engine::SpriteFrame*);

private:
    engine::V3F_C4B_T2F vertices_[16];
    engine::Rect margins_;  // origin = (left, bottom), size = (right, top)
    float corners_[4] = {0.f, 0.f, 0.f, 0.f};
};

}  // namespace draw
