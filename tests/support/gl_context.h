#pragma once
// An offscreen GL ES 2 context for pixel checks: a hidden SDL window through
// the offscreen video driver, its SdlGLView, and a GLRenderer
// installed into the director. Pixels are read from the back buffer, so the
// view never swaps.

#include <memory>
#include <string>

#include "engine/base/types.h"
#include "engine/director/glview.h"
#include "engine/render/gl_renderer.h"
#include "tests/support/engine_fixture.h"

namespace engine {
class SdlGLView;
}  // namespace engine

namespace tapband_test {

class GLContext {
public:
    GLContext();
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // A hidden window of width x height pixels with a current ES 2 context;
    // false (and the reason in error) when the platform offers none.
    bool create(int width, int height, std::string* error = nullptr);
    // Points the director at this context: frame = window size, design
    // resolution as given (the window size when 0), GLRenderer installed.
    void install(float designWidth = 0.f, float designHeight = 0.f,
                 engine::ResolutionPolicy policy = engine::ResolutionPolicy::EXACT_FIT);
    // Detaches from the director, drops cached GL objects and the context.
    void destroy();

    int width() const { return width_; }
    int height() const { return height_; }
    engine::GLRenderer* renderer() { return &renderer_; }

private:
    void* window_ = nullptr;
    void* context_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<engine::SdlGLView> view_;  // the window's view, never presenting
    engine::GLRenderer renderer_;
};

// The pixel at window coordinates (origin bottom-left) of the current framebuffer.
engine::Color4B readPixel(int x, int y);

// EngineTest with a GL context of the given size installed (points = pixels).
class GLTest : public EngineTest {
protected:
    explicit GLTest(int width = 64, int height = 64) : width_(width), height_(height) {}
    void SetUp() override;
    void TearDown() override;

    GLContext gl_;
    int width_;
    int height_;
};

}  // namespace tapband_test
