#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "engine/app/application.h"
#include "engine/audio/sdl_mixer_backend.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/desktop_host_bridge.h"
#include "engine/host/host.h"
#include "engine/host/sdl_glview.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/render/gl_renderer.h"

namespace engine {

void preferThreadedGLDriver() {
    setenv("mesa_glthread", "true", 0);  // 0: a value already set stays
}

bool createGLWindow(const char* title, int width, int height, bool visible, SDL_Window** window,
                    SDL_GLContext* context, std::string* error) {
    *window = nullptr;
    *context = nullptr;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= visible ? (SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE) : SDL_WINDOW_HIDDEN;
    *window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               flags);
    if (!*window) {
        *error = SDL_GetError();
        return false;
    }
    *context = SDL_GL_CreateContext(*window);
    if (!*context) {
        *error = SDL_GetError();
        SDL_DestroyWindow(*window);
        *window = nullptr;
        return false;
    }
    SDL_GL_MakeCurrent(*window, *context);
    return true;
}

struct DesktopHost::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    std::unique_ptr<SdlGLView> view;
    std::unique_ptr<GLRenderer> renderer;
    bool vsync = false;
    bool inBackground = false;
    bool mouseDown = false;
    std::shared_ptr<DesktopHostBridge> bridge;

    ~Impl() {
        renderer.reset();
        if (context) {
            SDL_GL_DeleteContext(context);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
    }

    Vec2 windowToPixels(int x, int y) const {
        // Mouse coordinates are in window units; the view works in drawable pixels.
        int ww = 0, wh = 0, dw = 0, dh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        float sx = ww > 0 ? static_cast<float>(dw) / ww : 1.f;
        float sy = wh > 0 ? static_cast<float>(dh) / wh : 1.f;
        return Vec2(x * sx, y * sy);
    }

    Vec2 fingerToPixels(float nx, float ny) const {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        return Vec2(nx * dw, ny * dh);
    }

    // SDL stamps events in milliseconds of its own tick counter; put the
    // stamp on the engine clock by its age against both clocks read now. An
    // event is never later than now, and a stamp older than a second (a
    // stalled or suspended loop) is taken as a second old.
    static int64_t eventMicros(Uint32 timestamp) {
        const int64_t now = systemClock().nowMicros();
        const Uint32 ageMs = static_cast<Uint32>(SDL_GetTicks()) - timestamp;  // wraps safely
        const int64_t age = std::min<int64_t>(static_cast<int64_t>(ageMs) * 1000, 1'000'000);
        return now - age;
    }

    // Waits out the rest of a frame while collecting input as it comes: SDL
    // stamps an event when it collects it, so a tap during one plain sleep
    // would carry the instant the sleep ended, up to a frame late. Collected
    // in millisecond steps (the stamps' own unit), events stay queued,
    // stamped, for the next frame. SDL_WaitEventTimeout would wake on input
    // too, but it marks the end of a poll in the queue, and input queued
    // behind that mark would wait one more frame.
    static void waitCollectingInput(int64_t micros) {
        const int64_t until = systemClock().nowMicros() + micros;
        for (int64_t left = micros; left > 0; left = until - systemClock().nowMicros()) {
            std::this_thread::sleep_for(std::chrono::microseconds(std::min<int64_t>(left, 1000)));
            SDL_PumpEvents();
        }
    }

    // The frame is the drawable size; the view refits the design resolution itself.
    void resized() {
        int dw = 0, dh = 0;
        SDL_GL_GetDrawableSize(window, &dw, &dh);
        view->setFrameSize(static_cast<float>(dw), static_cast<float>(dh));
    }
};

DesktopHost::DesktopHost() : impl_(std::make_unique<Impl>()) {}

DesktopHost::~DesktopHost() = default;

bool DesktopHost::init(const HostConfig& config) {
    // Each physical input is one touch: touches do not also move the mouse,
    // and the mouse does not also make touches.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
    preferThreadedGLDriver();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        log("tapband: cannot start the video system: %s", SDL_GetError());
        return false;
    }
    int width = config.width;
    int height = config.height;
    if (width <= 0 || height <= 0) {
        // Portrait, as tall as the screen comfortably allows, in the design's aspect.
        SDL_Rect usable{0, 0, 1280, 800};
        SDL_GetDisplayUsableBounds(0, &usable);
        height = std::max(480, static_cast<int>(usable.h * 0.9));
        width = static_cast<int>(std::lround(height * 384.0 / 683.0));
    }
    std::string error;
    if (!createGLWindow(config.title.c_str(), width, height, true, &impl_->window, &impl_->context,
                        &error)) {
        log("tapband: cannot open a window with OpenGL ES 2: %s", error.c_str());
        return false;
    }
    impl_->vsync = SDL_GL_SetSwapInterval(1) == 0;
    impl_->view = std::make_unique<SdlGLView>(impl_->window, impl_->context);
    impl_->renderer = std::make_unique<GLRenderer>();
    impl_->resized();

    setSystemClock(std::make_shared<MonotonicClock>());
    Director* director = Director::getInstance();
    director->setOpenGLView(impl_->view.get());
    director->setRenderer(impl_->renderer.get());
    SimpleAudioEngine::getInstance()->setBackend(std::make_unique<SdlMixerBackend>());
    if (config.installHostBridge) {
        impl_->bridge = std::make_shared<DesktopHostBridge>();
        HostBridge::setCurrent(impl_->bridge);
    }
    return true;
}

int DesktopHost::run(Application& app) {
    Director* director = Director::getInstance();
    if (!app.run()) {
        return 1;
    }
    TouchDispatcher* touches = director->getTouchDispatcher();
    KeypadDispatcher* keys = director->getKeypadDispatcher();
    while (!director->isEnded()) {
        int64_t frameStart = systemClock().nowMicros();
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    director->end();
                    break;
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT) {
                        impl_->mouseDown = true;
                        touches->handleTouchesBegin(
                            {{0, impl_->windowToPixels(e.button.x, e.button.y)}},
                            Impl::eventMicros(e.button.timestamp));
                    }
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which != SDL_TOUCH_MOUSEID && impl_->mouseDown) {
                        touches->handleTouchesMove(
                            {{0, impl_->windowToPixels(e.motion.x, e.motion.y)}},
                            Impl::eventMicros(e.motion.timestamp));
                    }
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT &&
                        impl_->mouseDown) {
                        impl_->mouseDown = false;
                        touches->handleTouchesEnd(
                            {{0, impl_->windowToPixels(e.button.x, e.button.y)}},
                            Impl::eventMicros(e.button.timestamp));
                    }
                    break;
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: {
                    // Finger ids start above the mouse's id 0.
                    int id = static_cast<int>(e.tfinger.fingerId & 0x3fffffff) + 1;
                    std::vector<std::pair<int, Vec2>> t{
                        {id, impl_->fingerToPixels(e.tfinger.x, e.tfinger.y)}};
                    const int64_t at = Impl::eventMicros(e.tfinger.timestamp);
                    if (e.type == SDL_FINGERDOWN) {
                        touches->handleTouchesBegin(t, at);
                    } else if (e.type == SDL_FINGERMOTION) {
                        touches->handleTouchesMove(t, at);
                    } else {
                        touches->handleTouchesEnd(t, at);
                    }
                    break;
                }
                case SDL_KEYDOWN:
                    if (e.key.repeat) {
                        break;
                    }
                    if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
                        keys->dispatchKeypad(KeypadKey::BACK);
                    } else if (e.key.keysym.sym == SDLK_MENU || e.key.keysym.sym == SDLK_F1) {
                        keys->dispatchKeypad(KeypadKey::MENU);
                    }
                    break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                        e.window.event == SDL_WINDOWEVENT_HIDDEN) {
                        if (!impl_->inBackground) {
                            impl_->inBackground = true;
                            touches->cancelAllTouches();
                            impl_->mouseDown = false;
                            app.enterBackground();
                        }
                    } else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                               e.window.event == SDL_WINDOWEVENT_SHOWN ||
                               e.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                        if (impl_->inBackground) {
                            impl_->inBackground = false;
                            app.enterForeground();
                        }
                    } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                        impl_->resized();
                    }
                    break;
                default:
                    break;
            }
        }
        director->mainLoop();
        // Without vsync (or while stopped in the background) pace the loop ourselves.
        int64_t spent = systemClock().nowMicros() - frameStart;
        int64_t budget = static_cast<int64_t>(director->getAnimationInterval() * 1e6);
        if ((!impl_->vsync || !director->isAnimating()) && spent < budget) {
            if (director->isAnimating()) {
                Impl::waitCollectingInput(budget - spent);
            } else {
                std::this_thread::sleep_for(std::chrono::microseconds(budget - spent));
            }
        }
    }
    SimpleAudioEngine::getInstance()->end();
    return 0;
}

}  // namespace engine
