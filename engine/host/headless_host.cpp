#include <SDL2/SDL.h>

#include <vector>

#include "engine/app/application.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/desktop_host_bridge.h"
#include "engine/host/host.h"
#include "engine/host/sdl_glview.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture_cache.h"

namespace engine {

struct HeadlessHost::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<GLView> view;
    std::unique_ptr<GLRenderer> renderer;
    bool sdlStarted = false;
    double step = 1.0 / 60.0;

    ~Impl() {
        Director* d = Director::getInstance();
        if (d->getOpenGLView() == view.get()) {
            d->setOpenGLView(nullptr);
        }
        if (d->getRenderer() == renderer.get()) {
            d->setRenderer(nullptr);
        }
        renderer.reset();
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        if (sdlStarted) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }
};

HeadlessHost::HeadlessHost() : impl_(std::make_unique<Impl>()) {}

HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::init(const HostConfig& config) {
    int width = config.width > 0 ? config.width : 768;
    int height = config.height > 0 ? config.height : 1366;
    impl_->step = config.fixedStep > 0 ? config.fixedStep : 1.0 / 60.0;
    clock_ = std::make_shared<ManualClock>(1'000'000);
    setSystemClock(clock_);

    if (config.gl) {
        // No display server is needed: SDL renders into an offscreen surface.
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            log("tapband: offscreen video unavailable: %s", SDL_GetError());
            return false;
        }
        impl_->sdlStarted = true;
        std::string error;
        if (!createGLWindow(config.title.c_str(), width, height, false, &impl_->window,
                            &impl_->context, &error)) {
            log("tapband: offscreen OpenGL ES 2 unavailable: %s", error.c_str());
            return false;
        }
        auto view = std::make_unique<SdlGLView>(impl_->window, impl_->context);
        view->setPresent(false);
        impl_->view = std::move(view);
        impl_->renderer = std::make_unique<GLRenderer>();
    } else {
        impl_->view = std::make_unique<GLView>();
    }
    impl_->view->setFrameSize(static_cast<float>(width), static_cast<float>(height));
    Director* director = Director::getInstance();
    director->setOpenGLView(impl_->view.get());
    director->setRenderer(impl_->renderer.get());
    director->setAnimationInterval(impl_->step);
    SimpleAudioEngine::getInstance()->setBackend(std::make_unique<VirtualAudioBackend>());
    if (config.installHostBridge) {
        auto bridge = std::make_shared<DesktopHostBridge>();
        bridge->setLauncher([](const std::vector<std::string>& argv) {
            std::string line;
            for (const auto& a : argv) {
                line += " " + a;
            }
            log("headless: not starting%s", line.c_str());
            return true;
        });
        bridge->setKeepScreenHook([](bool) {});
        HostBridge::setCurrent(bridge);
    }
    return true;
}

bool HeadlessHost::hasGL() const {
    return impl_->context != nullptr;
}

bool HeadlessHost::launch(Application& app) {
    app_ = &app;
    return app.run();
}

void HeadlessHost::stepFrame() {
    if (frameHook_) {
        frameHook_(frames_);
    }
    // The first frame after launch runs with a zero delta, like a real start.
    if (frames_ > 0) {
        clock_->advanceSeconds(impl_->step);
    }
    // Pictures loading on the loader thread arrive at the frame that asked
    // for them, not at whichever frame the thread happens to finish, so a
    // headless run (with its seed) plays the same every time.
    TextureCache::getInstance()->waitForQueue();
    Director::getInstance()->mainLoop();
    ++frames_;
}

void HeadlessHost::runFrames(int n) {
    for (int i = 0; i < n && !Director::getInstance()->isEnded(); ++i) {
        stepFrame();
    }
}

bool HeadlessHost::runUntil(const std::function<bool()>& pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) {
            return true;
        }
        if (Director::getInstance()->isEnded()) {
            return pred();
        }
        stepFrame();
    }
    return pred();
}

int HeadlessHost::run(Application& app) {
    if (!launch(app)) {
        return 1;
    }
    while (!Director::getInstance()->isEnded() && (maxFrames_ < 0 || frames_ < maxFrames_)) {
        stepFrame();
    }
    return 0;
}

Vec2 HeadlessHost::designToWindow(const Vec2& p) const {
    return impl_->view->convertDesignToWindow(p);
}

void HeadlessHost::touchDown(int id, const Vec2& p) {
    Director::getInstance()->getTouchDispatcher()->handleTouchesBegin({{id, designToWindow(p)}});
}

void HeadlessHost::touchMove(int id, const Vec2& p) {
    Director::getInstance()->getTouchDispatcher()->handleTouchesMove({{id, designToWindow(p)}});
}

void HeadlessHost::touchUp(int id, const Vec2& p) {
    Director::getInstance()->getTouchDispatcher()->handleTouchesEnd({{id, designToWindow(p)}});
}

void HeadlessHost::tap(const Vec2& p) {
    touchDown(0, p);
    touchUp(0, p);
}

void HeadlessHost::pressBack() {
    Director::getInstance()->getKeypadDispatcher()->dispatchKeypad(KeypadKey::BACK);
}

void HeadlessHost::pressMenu() {
    Director::getInstance()->getKeypadDispatcher()->dispatchKeypad(KeypadKey::MENU);
}

void HeadlessHost::enterBackground() {
    Director::getInstance()->getTouchDispatcher()->cancelAllTouches();
    if (app_) {
        app_->enterBackground();
    }
}

void HeadlessHost::enterForeground() {
    if (app_) {
        app_->enterForeground();
    }
}

bool HeadlessHost::screenshot(const std::string& pngPath) {
    if (!hasGL()) {
        return false;
    }
    const Size& frame = impl_->view->getFrameSize();
    return saveScreenshot(pngPath, static_cast<int>(frame.width), static_cast<int>(frame.height));
}

}  // namespace engine
