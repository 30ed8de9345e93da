#pragma once
// The GL ES 2 renderer the director drives: per frame it sets the viewport,
// clears, loads the projection into the projection stack and counts the
// draw calls the nodes report.

#include "engine/render/renderer.h"

namespace engine {

class GLRenderer : public Renderer {
public:
    GLRenderer() = default;

    void beginFrame(const Rect& viewport, const Mat4& projection,
                    const Color4F& clearColor) override;
    void endFrame() override;
    uint32_t drawCallsLastFrame() const override { return lastFrameDraws_; }

private:
    uint32_t lastFrameDraws_ = 0;
};

}  // namespace engine
