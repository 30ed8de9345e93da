#pragma once
// The GLView of an SDL window with a GL ES 2 context (a real window on the
// desktop, an offscreen one in headless runs).

#include <SDL2/SDL.h>

#include <string>

#include "engine/director/glview.h"

namespace engine {

class SdlGLView final : public GLView {
public:
    SdlGLView(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
    void swapBuffers() override {
        if (window_ && present_) {
            // SDL stamps input when it collects it: collect what came during
            // the frame now, before the swap waits for the display, so those
            // touches carry an instant near when they happened.
            SDL_PumpEvents();
            SDL_GL_SwapWindow(window_);
        }
    }
    bool hasGL() const override { return context_ != nullptr; }
    void setKeepScreenOn(bool on) override {
        if (on) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    }
    // Offscreen windows keep the back buffer for reading instead of presenting.
    void setPresent(bool present) { present_ = present; }

private:
    SDL_Window* window_;
    SDL_GLContext context_;
    bool present_ = true;
};

// Asks a Mesa driver to run GL calls on a thread of its own, unless the
// environment already says either way ("mesa_glthread"). The drawing code
// queries no GL state per frame, so the game thread hands a frame over
// instead of rasterising setup itself; pixels are the same. Must run before
// the video system starts (the driver reads its options when it opens) and
// before other threads read the environment (both hosts call it at start).
void preferThreadedGLDriver();

// Creates an SDL window with a GL ES 2.0 context; both null on failure,
// with the reason in `error`.
bool createGLWindow(const char* title, int width, int height, bool visible, SDL_Window** window,
                    SDL_GLContext* context, std::string* error);

}  // namespace engine
