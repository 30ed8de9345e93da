#pragma once
// A solid rectangle of the node's content size in its colour and opacity; with
// subtract set it cuts the rectangle out of what lies beneath.

#include "engine/layers/layer_rgba.h"
#include "engine/render/vertex_types.h"

namespace draw {

class RectDraw : public engine::LayerRGBA {
public:
    static RectDraw* create();
    bool init() override;

    using engine::Node::setPosition;
    void setPosition(const engine::Vec2& p) override;
    void setContentSize(const engine::Size& size) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;
    void setColor(const engine::Color3B& color) override;

    // The four vertices as drawn next: (0,0), (w,0), (0,h), (w,h).
    const engine::V3F_C4B* getVertices();

    bool subtract = false;

protected:
    RectDraw() = default;
    void updateColor() override { colorDirty_ = true; }

private:
    void rebuild();

    engine::V3F_C4B vertices_[4];
    bool geometryDirty_ = true;
    bool colorDirty_ = true;
};

}  // namespace draw
