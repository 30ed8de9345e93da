#include "tests/support/gl_context.h"

#include <GLES2/gl2.h>
#include <SDL.h>

#include "engine/director/director.h"
#include "engine/host/sdl_glview.h"
#include "engine/render/gl_state.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace tapband_test {

GLContext::GLContext() = default;

GLContext::~GLContext() {
    destroy();
}

bool GLContext::create(int width, int height, std::string* error) {
    destroy();
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        if (error) {
            *error = std::string("SDL video: ") + SDL_GetError();
        }
        return false;
    }
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::string reason;
    if (!engine::createGLWindow("gl test", width, height, false, &window, &context, &reason)) {
        if (error) {
            *error = "offscreen GL: " + reason;
        }
        return false;
    }
    window_ = window;
    context_ = context;
    view_ = std::make_unique<engine::SdlGLView>(window, context);
    view_->setPresent(false);
    width_ = width;
    height_ = height;
    engine::gl::invalidateStateCache();
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    return true;
}

void GLContext::install(float designWidth, float designHeight, engine::ResolutionPolicy policy) {
    if (!view_) {
        return;
    }
    view_->setFrameSize(static_cast<float>(width_), static_cast<float>(height_));
    view_->setDesignResolutionSize(designWidth > 0.f ? designWidth : static_cast<float>(width_),
                                   designHeight > 0.f ? designHeight : static_cast<float>(height_),
                                   policy);
    engine::Director* director = engine::Director::getInstance();
    director->setOpenGLView(view_.get());
    director->setRenderer(&renderer_);
}

void GLContext::destroy() {
    if (!context_) {
        return;
    }
    engine::Director* director = engine::Director::getInstance();
    if (director->getOpenGLView() == view_.get()) {
        director->setOpenGLView(nullptr);
        director->setRenderer(nullptr);
    }
    // GL names die with the context: drop everything that holds them first.
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    engine::TextureCache::getInstance()->waitForQueue();
    engine::TextureCache::getInstance()->removeAllTextures();
    engine::ShaderCache::getInstance()->purge();
    engine::gl::invalidateStateCache();
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    SDL_DestroyWindow(static_cast<SDL_Window*>(window_));
    context_ = nullptr;
    window_ = nullptr;
    view_.reset();
}

engine::Color4B readPixel(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return engine::Color4B(p[0], p[1], p[2], p[3]);
}

void GLTest::SetUp() {
    EngineTest::SetUp();
    std::string error;
    if (!gl_.create(width_, height_, &error)) {
        GTEST_SKIP() << "no offscreen GL: " << error;
    }
    gl_.install();
}

void GLTest::TearDown() {
    // Nodes release their textures and programs while the context is still current.
    engine::Director::getInstance()->reset();
    gl_.destroy();
    EngineTest::TearDown();
}

}  // namespace tapband_test
