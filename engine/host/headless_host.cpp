/*
 * Runs the application without a window, on time that moves only when a frame is stepped or a test
 * moves the clock. init installs the manual clock, a view, the audio backend and, if asked, a host
 * bridge; the clock is made there, so stepping frames and sending touches require it first. Each
 * stepFrame then runs the hook, advances the clock, waits for pictures and runs one director loop.
 * Scripted touches go through the view into window pixels and carry the time of the coming frame
 * unless the caller gives one.
 */
#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "engine/app/application.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/desktop_host_bridge.h"
#include "engine/host/host.h"
#include "engine/host/offscreen_gl.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/render/image.h"
#include "engine/render/render_texture.h"
#include "engine/render/texture_cache.h"

namespace engine {

struct HeadlessHost::Impl {
    OffscreenGL gl;
    // The view when running without GL.
    std::unique_ptr<GLView> plainView;
    double step = 1.0 / 60.0;

    // Null until init has made one of the two views, so callers that may run earlier have to test
    // the result.
    GLView* view() { return gl.valid() ? gl.view() : plainView.get(); }

    ~Impl() {
        Director* d = Director::getInstance();
        // The director holds a plain pointer to this view, which would dangle once plainView is
        // freed. It is cleared only if it is still ours, so a view installed later by someone else
        // stays.
        if (plainView && d->getOpenGLView() == plainView.get()) {
            d->setOpenGLView(nullptr);
        }
        gl.destroy();
    }
};

HeadlessHost::HeadlessHost() : impl_(std::make_unique<Impl>()) {}

HeadlessHost::~HeadlessHost() = default;

bool HeadlessHost::init(const HostConfig& config) {
    // Width and height fall back separately: a config of 1000 x 0 gives 1000 x 1366.
    int width = config.width > 0 ? config.width : 768;
    int height = config.height > 0 ? config.height : 1366;
    impl_->step = config.fixedStep > 0 ? config.fixedStep : 1.0 / 60.0;
    // The first frame does not record its step, yet nextFrameMicros needs one right after it, so
    // the configured step is put here beforehand.
    lastStep_ = impl_->step;
    renderEvery_ = std::max(0, config.renderEvery);
    clock_ = std::make_shared<ManualClock>(1'000'000);
    // The same clock object is kept and installed, so advancing clock_ in stepFrame is what moves
    // the engine's time.
    setSystemClock(clock_);

    Director* director = Director::getInstance();
    if (config.gl) {
        std::string error;
        if (!impl_->gl.create(width, height, &error, config.title.c_str())) {
            log("tapband: %s", error.c_str());
            return false;
        }
        impl_->gl.install();
    } else {
        impl_->plainView = std::make_unique<GLView>();
        impl_->plainView->setFrameSize(static_cast<float>(width), static_cast<float>(height));
        director->setOpenGLView(impl_->plainView.get());
        director->setRenderer(nullptr);
    }
    director->setAnimationInterval(impl_->step);
    SimpleAudioEngine::getInstance()->setBackend(std::make_unique<VirtualAudioBackend>());
    if (config.installHostBridge) {
        auto bridge = std::make_shared<DesktopHostBridge>();
        // Returns true so that the bridge carries on as if the program had started. Each argument
        // brings its own leading space, which is why the log format has none before the text.
        bridge->setLauncher([](const std::vector<std::string>& argv) {
            std::string line;
            for (const auto& a : argv) {
                line += " " + a;
            }
            log("headless: not starting%s", line.c_str());
            return true;
        });
        bridge->setKeepScreenHook([](bool) {});
        // No windows here: a page "closes" at once, unless TAPBAND_BROWSER
        // names a stand-in that speaks the browser's line protocol (scripted
        // runs test the pages' commands with one).
        const char* helper = std::getenv("TAPBAND_BROWSER");
        // getenv returns null for an unset variable, and a std::string must not be built from a
        // null pointer.
        bridge->setBrowserHelperPath(helper ? helper : "");
        HostBridge::setCurrent(bridge);
    }
    return true;
}

void HeadlessHost::setFrameSize(float width, float height) {
    if (impl_->plainView) {
        impl_->plainView->setFrameSize(width, height);
    }
}

void HeadlessHost::setDesignResolution(float width, float height, ResolutionPolicy policy) {
    if (GLView* v = impl_->view()) {
        v->setDesignResolutionSize(width, height, policy);
    }
}

GLView* HeadlessHost::view() {
    return impl_->view();
}

GLRenderer* HeadlessHost::renderer() {
    return impl_->gl.valid() ? impl_->gl.renderer() : nullptr;
}

bool HeadlessHost::hasGL() const {
    return impl_->gl.valid();
}

bool HeadlessHost::launch(Application& app) {
    // Kept without ownership for enterBackground and enterForeground, so the application must
    // outlive those calls.
    app_ = &app;
    return app.run();
}

void HeadlessHost::stepFrame() {
    stepFrame(impl_->step);
}

void HeadlessHost::stepFrame(double dt) {
    // Runs before the clock moves: a touch scripted here without a time gets the current time plus
    // the last step, which is the instant this frame is about to reach when the step is unchanged.
    if (frameHook_) {
        frameHook_(frames_);
    }
    if (frames_ > 0) {
        clock_->advanceSeconds(dt);
        // A step of zero holds time still for one frame without becoming the step that
        // nextFrameMicros predicts with.
        if (dt > 0) {
            lastStep_ = dt;
        }
    }
    // Pictures loading on the loader thread arrive at the frame that asked
    // for them, not at whichever frame the thread happens to finish, so a
    // headless run (with its seed) plays the same every time.
    TextureCache::getInstance()->waitForQueue();
    Director* director = Director::getInstance();
    // With renderEvery_ at 3, frames 0, 3 and 6 are drawn. The test for a positive value must come
    // before the modulo, which would otherwise divide by zero.
    const bool draw = hasGL() && renderEvery_ > 0 && frames_ % renderEvery_ == 0;
    director->setDrawing(draw);
    director->mainLoop();
    if (draw) {
        // Nothing presents offscreen: without a flush the driver queues
        // frame after frame (and their memory) without limit.
        glFlush();
    }
    lastFrameDrawn_ = draw;
    ++frames_;
}

void HeadlessHost::runFrames(int n) {
    for (int i = 0; i < n && !Director::getInstance()->isEnded(); ++i) {
        stepFrame();
    }
}

bool HeadlessHost::runUntil(const std::function<bool()>& pred, int maxFrames) {
    // The condition is tested before each frame and once more after the last, so maxFrames of 0
    // still tests it once and a condition met by the final frame counts.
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
    // frames_ counts from the host's creation, not from this call: with a limit of 100 and 10
    // frames already stepped, 90 more run. A negative limit means none.
    while (!Director::getInstance()->isEnded() && (maxFrames_ < 0 || frames_ < maxFrames_)) {
        stepFrame();
    }
    return 0;
}

Vec2 HeadlessHost::designToWindow(const Vec2& p) const {
    // Without a view there is no mapping, and the point passes through unchanged.
    GLView* v = impl_->view();
    return v ? v->convertDesignToWindow(p) : p;
}

int64_t HeadlessHost::nextFrameMicros() const {
    if (frames_ == 0) {
        return clock_->nowMicros();  // the first frame does not advance the clock
    }
    // Adding 0.5 before the cast rounds to the nearest microsecond: a step of 1/60 s is 16666.67,
    // which becomes 16667 rather than 16666.
    return clock_->nowMicros() + static_cast<int64_t>(lastStep_ * 1e6 + 0.5);
}

void HeadlessHost::touch(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& points,
                         At atMicros) {
    // Taken once, so all fingers of one event share the same instant.
    const int64_t at = atMicros ? *atMicros : nextFrameMicros();
    std::vector<std::pair<int, Vec2>> window;
    window.reserve(points.size());
    for (const auto& [id, p] : points) {
        window.emplace_back(id, designToWindow(p));
    }
    TouchDispatcher* touches = Director::getInstance()->getTouchDispatcher();
    switch (phase) {
        case TouchPhase::BEGAN:
            touches->handleTouchesBegin(window, at);
            break;
        case TouchPhase::MOVED:
            touches->handleTouchesMove(window, at);
            break;
        case TouchPhase::ENDED:
            touches->handleTouchesEnd(window, at);
            break;
        case TouchPhase::CANCELLED:
            touches->handleTouchesCancel(window, at);
            break;
    }
}

void HeadlessHost::touchDown(int id, const Vec2& p, At atMicros) {
    touch(TouchPhase::BEGAN, {{id, p}}, atMicros);
}

void HeadlessHost::touchMove(int id, const Vec2& p, At atMicros) {
    touch(TouchPhase::MOVED, {{id, p}}, atMicros);
}

void HeadlessHost::touchUp(int id, const Vec2& p, At atMicros) {
    touch(TouchPhase::ENDED, {{id, p}}, atMicros);
}

void HeadlessHost::touchCancel(int id, const Vec2& p, At atMicros) {
    touch(TouchPhase::CANCELLED, {{id, p}}, atMicros);
}

void HeadlessHost::tap(const Vec2& p, int id, At atMicros) {
    touchDown(id, p, atMicros);
    touchUp(id, p, atMicros);
}

void HeadlessHost::pressBack() {
    Director::getInstance()->getKeypadDispatcher()->dispatchKeypad(KeypadKey::BACK);
}

void HeadlessHost::pressMenu() {
    Director::getInstance()->getKeypadDispatcher()->dispatchKeypad(KeypadKey::MENU);
}

void HeadlessHost::enterBackground() {
    // Touches are cancelled before the application hears of the change, so no finger is still held
    // down when it goes to the background.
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
    // When renderEvery_ skipped the last frame, the buffer still holds an older picture. Setting
    // the flag lets a second screenshot of the same frame reuse the drawing; the next stepFrame
    // sets it anew.
    if (!lastFrameDrawn_) {
        Director::getInstance()->drawCurrentFrame();
        lastFrameDrawn_ = true;
    }
    const Size& frame = impl_->view()->getFrameSize();
    return saveScreenshot(pngPath, static_cast<int>(frame.width), static_cast<int>(frame.height));
}

}  // namespace engine
