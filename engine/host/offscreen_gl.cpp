/*
 * Sets up an offscreen SDL window with a GL ES 2 context, lends its view and renderer to the
 * director, and tears it all down again. The order is create, install, destroy; create begins with
 * destroy, which detaches from the director, so install has to follow each successful create. A
 * non-null context is the one mark that the object is live, and install and destroy test it before
 * acting.
 */
#include "engine/host/offscreen_gl.h"

#include <GLES2/gl2.h>
#include <SDL2/SDL.h>

#include "engine/director/director.h"
#include "engine/host/sdl_glview.h"
#include "engine/render/gl_state.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace engine {

struct OffscreenGL::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<SdlGLView> view;
};

OffscreenGL::OffscreenGL() : impl_(std::make_unique<Impl>()) {}

OffscreenGL::~OffscreenGL() {
    // The body runs while impl_ and renderer_ still exist; destroy() compares both with what the
    // director holds.
    destroy();
}

bool OffscreenGL::create(int width, int height, std::string* error, const char* title) {
    destroy();
    auto fail = [error](const std::string& reason) {
        if (error) {
            *error = reason;
        }
        return false;
    };
    // The environment still wins over this hint (tests set the same driver there).
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    if (!SDL_WasInit(SDL_INIT_VIDEO)) {
        preferThreadedGLDriver();
    }
    // The video subsystem stays up once started: bringing the EGL display
    // down and up again between uses costs time and gains nothing.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return fail(std::string("offscreen video unavailable: ") + SDL_GetError());
    }
    std::string reason;
    // On failure both handles stay null, so valid() is false and a later destroy() returns at
    // once.
    if (!createGLWindow(title, width, height, false, &impl_->window, &impl_->context, &reason)) {
        return fail("offscreen OpenGL ES 2 unavailable: " + reason);
    }
    impl_->view = std::make_unique<SdlGLView>(impl_->window, impl_->context);
    impl_->view->setPresent(false);
    impl_->view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    width_ = width;
    height_ = height;
    gl::invalidateStateCache();
    // Rows of any width read back without padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

void OffscreenGL::install() {
    if (!valid()) {
        return;
    }
    // The director gets plain pointers into this object, which is why destroy() has to take them
    // back.
    Director* director = Director::getInstance();
    director->setOpenGLView(impl_->view.get());
    director->setRenderer(&renderer_);
}

void OffscreenGL::destroy() {
    if (!impl_->context) {
        return;
    }
    Director* director = Director::getInstance();
    // Only our own view and renderer are taken back; one installed by someone else since then
    // stays.
    if (director->getOpenGLView() == impl_->view.get()) {
        director->setOpenGLView(nullptr);
    }
    if (director->getRenderer() == &renderer_) {
        director->setRenderer(nullptr);
    }
    // GL names are deleted in whichever context is current, so ours is made current before the
    // caches let go of theirs.
    SDL_GL_MakeCurrent(impl_->window, impl_->context);
    SpriteFrameCache::getInstance()->removeSpriteFrames();
    TextureCache::getInstance()->waitForQueue();
    TextureCache::getInstance()->removeAllTextures();
    ShaderCache::getInstance()->purge();
    gl::invalidateStateCache();
    SDL_GL_MakeCurrent(impl_->window, nullptr);
    SDL_GL_DeleteContext(impl_->context);
    SDL_DestroyWindow(impl_->window);
    impl_->context = nullptr;
    impl_->window = nullptr;
    impl_->view.reset();
    width_ = 0;
    height_ = 0;
}

bool OffscreenGL::valid() const {
    return impl_->context != nullptr;
}

GLView* OffscreenGL::view() {
    return impl_->view.get();
}

}  // namespace engine
