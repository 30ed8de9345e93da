#pragma once
// A disc whose rim fades out: solid out to radius - width, transparent at
// radius. With subtract set it cuts its shape out of what lies beneath (the
// spotlight holes of covers drawn into an off-screen texture).

#include <vector>

#include "engine/layers/layer_rgba.h"
#include "engine/render/vertex_types.h"

namespace draw {

class CircleDraw : public engine::LayerRGBA {
public:
    // n sectors (1..180) of segments every step degrees (step > 0); nullptr
    // outside those ranges.
    static CircleDraw* create(const engine::Color4B& color, float radius, float width, int n,
                              int step);
    bool initWithColor(const engine::Color4B& color, float radius, float width, int n, int step);

    using engine::Node::setPosition;
    void setPosition(const engine::Vec2& p) override;
    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;
    void setColor(const engine::Color3B& color) override;

    float getRadius() const { return radius_; }
    float getWidth() const { return width_; }
    int getSegmentsPerSector() const { return k_; }
    int getVertexCount() const { return static_cast<int>(vertices_.size()); }
    // The vertices as drawn next (rebuilding what is dirty).
    const std::vector<engine::V3F_C4B>& getVertices();

    bool subtract = false;

protected:
    CircleDraw() = default;
    void updateColor() override { colorDirty_ = true; }

private:
    void rebuild();

    std::vector<engine::V3F_C4B> vertices_;
    float radius_ = 0.f;
    float width_ = 0.f;
    int n_ = 0;
    int k_ = 0;
    bool geometryDirty_ = true;
    bool colorDirty_ = true;
};

}  // namespace draw
