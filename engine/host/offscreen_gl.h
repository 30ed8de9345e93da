#pragma once
// The one place an offscreen GL ES 2 context is made: a hidden SDL window
// through the offscreen video driver (no display server), its view and a
// renderer. The headless host, the pixel tests and the benches all draw
// through one of these. The view never swaps, so the back buffer keeps the
// last frame for reading.

#include <memory>
#include <string>

#include "engine/director/glview.h"
#include "engine/render/gl_renderer.h"

namespace engine {

class OffscreenGL {
public:
    OffscreenGL();
    ~OffscreenGL();
    OffscreenGL(const OffscreenGL&) = delete;
    OffscreenGL& operator=(const OffscreenGL&) = delete;

    // A width x height pixel window with a current context; the view's frame
    // is the window size. False, with the reason in error, when the platform
    // offers none (nothing is left half made).
    bool create(int width, int height, std::string* error = nullptr, const char* title = "tapband");
    // Points the director at this view and renderer.
    void install();
    // Detaches from the director, drops every cached GL object (frames,
    // textures, programs: their names die with the context), then the
    // context and the window. Safe to call twice.
    void destroy();

    bool valid() const;
    GLView* view();
    GLRenderer* renderer() { return &renderer_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    GLRenderer renderer_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace engine
