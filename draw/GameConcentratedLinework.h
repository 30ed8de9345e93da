#pragma once
// A fan of rays around one point, alternating between two colours, each ray
// solid near the centre and fading out towards its end: the radiating
// backdrop of the result screen and the story scenes. GCLRotateBy spins the
// fan, GCLColorTo blends both ray colours to new ones.

#include <vector>

#include "engine/actions/action.h"
#include "engine/layers/layer_rgba.h"
#include "engine/render/vertex_types.h"

namespace game {

class GameConcentratedLinework : public engine::LayerRGBA {
public:
    // n rays of each colour (1..180), segments every step degrees (step > 0);
    // nullptr outside those ranges.
    static GameConcentratedLinework* create(const engine::Color4B& color0,
                                            const engine::Color4B& color1, float radius,
                                            float width, int n, int step);
    bool initWithColors(const engine::Color4B& color0, const engine::Color4B& color1, float radius,
                        float width, int n, int step);

    // Index 0 or 1; others are ignored.
    void setColor(int index, const engine::Color4B& color);
    const engine::Color4B& getColor(int index) const { return colors_[index == 1 ? 1 : 0]; }
    using engine::Node::getColor;
    using engine::Node::setColor;

    void draw(engine::Renderer* renderer, const engine::Mat4& transform, uint32_t flags) override;
    void setOpacity(uint8_t opacity) override;

    // Degrees, kept in (-360, 360); setting it marks the geometry dirty.
    float getLineRotation() const { return lineRotation_; }
    void setLineRotation(float degrees);

    const engine::Vec2& getConcentratePoint() const { return point_; }
    void setConcentratePoint(const engine::Vec2& p);

    float getRadius() const { return radius_; }
    float getWidth() const { return width_; }
    int getSegmentsPerRay() const { return k_; }
    int getVertexCount() const { return static_cast<int>(vertices_.size()); }
    bool isGeometryDirty() const { return geometryDirty_; }
    bool isColorDirty() const { return colorDirty_; }
    // The vertices as drawn next (rebuilding what is dirty).
    const std::vector<engine::V3F_C4B>& getVertices();

protected:
    GameConcentratedLinework() = default;

private:
    void rebuild();

    std::vector<engine::V3F_C4B> vertices_;
    int k_ = 0;
    int n_ = 0;
    engine::Color4B colors_[2];
    float radius_ = 0.f;
    float width_ = 0.f;
    engine::Vec2 point_;
    float lineRotation_ = 0.f;
    bool geometryDirty_ = true;
    bool colorDirty_ = true;
};

// Spins a GameConcentratedLinework; runs at the same time add up.
class GCLRotateBy : public engine::ActionInterval {
public:
    static GCLRotateBy* create(float duration, float angle);
    bool initWithDuration(float duration, float angle);
    GCLRotateBy* clone() const override;
    GCLRotateBy* reverse() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

protected:
    GCLRotateBy() = default;

private:
    float angle_ = 0.f;
    float start_ = 0.f;
    float previous_ = 0.f;
};

// Blends both ray colours of a GameConcentratedLinework to new ones.
class GCLColorTo : public engine::ActionInterval {
public:
    static GCLColorTo* create(float duration, const engine::Color4B& color0,
                              const engine::Color4B& color1);
    bool initWithDuration(float duration, const engine::Color4B& color0,
                          const engine::Color4B& color1);
    GCLColorTo* clone() const override;
    void startWithTarget(engine::Node* target) override;
    void update(float t) override;

protected:
    GCLColorTo() = default;

private:
    engine::Color4B to_[2];
    engine::Color4B from_[2];
    float delta_[2][4] = {};
};

}  // namespace game
