#pragma once
// What the director needs from a renderer. The GL ES 2 renderer implements
// it; with no renderer installed (pure-logic headless runs) the scene graph is
// still visited, but nothing is drawn.

#include <cstdint>

#include "engine/base/types.h"

namespace engine {

class Renderer {
public:
    virtual ~Renderer() = default;
    // Called once per frame before the scene is visited. viewport is in
    // window pixels; projection maps design points to clip space.
    virtual void beginFrame(const Rect& viewport, const Mat4& projection,
                            const Color4F& clearColor) = 0;
    virtual void endFrame() = 0;
    // Draw calls issued during the last completed frame.
    virtual uint32_t drawCallsLastFrame() const = 0;
};

}  // namespace engine
