#pragma once
// A layer that clips its children (and itself) to its own rectangle on
// screen while clipping is on. Inside another clipping layer it clips to the
// intersection of both; when the two do not meet, the outer clip alone applies.

#include "engine/layers/layer_rgba.h"

namespace draw {

class ScissorLayer : public engine::LayerRGBA {
public:
    static ScissorLayer* create();

    // The node's rectangle in world points: its origin in world space and its
    // size times the product of its and its ancestors' scales.
    engine::Rect getScreenRect() const;
    void beforeDraw();
    void afterDraw();
    void visit(engine::Renderer* renderer, const engine::Mat4& parentTransform,
               uint32_t parentFlags) override;

    bool clipping = false;

protected:
    ScissorLayer() = default;

private:
    bool parentScissor_ = false;
    engine::Rect savedScissor_;
};

}  // namespace draw
