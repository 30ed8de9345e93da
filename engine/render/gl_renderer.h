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
    // Texture binds that reached GL, and the fill of sprites and colour
    // layers in full targets of pixels, in the last completed frame.
    uint32_t textureBindsLastFrame() const { return lastFrameBinds_; }
    double fillLastFrame() const { return lastFrameFill_; }

private:
    uint32_t lastFrameDraws_ = 0;
    uint32_t lastFrameBinds_ = 0;
    double lastFrameFill_ = 0;
};

}  // namespace engine
