#pragma once
// Pixel tests: the harness with offscreen GL (the host's engine::OffscreenGL).
// Pixels are read from the back buffer, which the view never swaps.

#include "engine/base/types.h"
#include "engine/render/gl_renderer.h"
#include "tests/support/engine_fixture.h"

namespace tapband_test {

// The pixel at window coordinates (origin bottom-left) of the current framebuffer.
engine::Color4B readPixel(int x, int y);

// EngineTest with a GL window of the given size (points = pixels until a
// test sets another design resolution); skipped where there is no GL.
class GLTest : public EngineTest {
protected:
    explicit GLTest(int width = 64, int height = 64)
        : EngineTest(HarnessOptions{true, width, height}), width_(width), height_(height) {}
    void SetUp() override;

    engine::GLRenderer* renderer() { return host().renderer(); }

    int width_;
    int height_;
};

}  // namespace tapband_test
