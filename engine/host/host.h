#pragma once
// Hosts run the application: they own the window (or its offscreen stand-in),
// the GL context, the audio backend, the clock and the input, and step the
// director once per frame. The desktop host is what a player launches; the
// headless host runs the same code for tests and scripts on a manual clock.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/types.h"
#include "engine/director/glview.h"

namespace engine {

class Application;
class GLRenderer;
class GLView;

struct HostConfig {
    // Window size in pixels; 0 x 0 lets the host choose (portrait, fits the screen).
    int width = 0;
    int height = 0;
    std::string title = "tapband";
    // Headless only: render with offscreen GL (pixels, screenshots) or not at all.
    bool gl = true;
    // Headless only: draw every Nth frame (1: every frame, as pixel tests
    // need; 0: none). Frames that are not drawn still run all their logic; a
    // screenshot draws the frame it is taken of.
    int renderEvery = 1;
    // Headless only: seconds the manual clock advances per frame.
    double fixedStep = 1.0 / 60.0;
    // Install the desktop host bridge (tests that script the host bridge
    // install their own fake and turn this off). Headless runs never start
    // other programs: opening a page is only logged.
    bool installHostBridge = true;
};

class Host {
public:
    virtual ~Host() = default;
    // Creates window, context, renderer, audio and clock and installs them.
    virtual bool init(const HostConfig& config) = 0;
    // Launches the application and runs frames until the director ends.
    // Returns the process exit code.
    virtual int run(Application& app) = 0;
};

class DesktopHost final : public Host {
public:
    DesktopHost();
    ~DesktopHost() override;
    bool init(const HostConfig& config) override;
    int run(Application& app) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

enum class TouchPhase { BEGAN, MOVED, ENDED, CANCELLED };

class HeadlessHost final : public Host {
public:
    HeadlessHost();
    // Detaches its view and renderer from the director (and drops the GL
    // context with every cached GL object).
    ~HeadlessHost() override;
    // Installs the manual clock, a view of config's frame size (offscreen GL
    // when config.gl, else a view without GL), virtual audio and, when asked,
    // a host bridge that starts nothing. Runs no application: tests drive the
    // director themselves and may launch one later. False when GL was asked
    // for and the platform offers none.
    bool init(const HostConfig& config) override;
    // Launches, then runs frames until the director ends or maxFrames pass.
    int run(Application& app) override;

    // Finer control for tests and scripts.
    bool launch(Application& app);
    // Advances the clock one fixed step (or dt seconds), then runs one
    // director frame. The first frame runs with a zero delta, like a real start.
    void stepFrame();
    void stepFrame(double dt);
    void runFrames(int n);
    bool runUntil(const std::function<bool()>& pred, int maxFrames);
    void setMaxFrames(long frames) { maxFrames_ = frames; }
    // Called before every frame (scripted input goes here).
    void setFrameHook(std::function<void(long frame)> hook) { frameHook_ = std::move(hook); }
    long frameCount() const { return frames_; }

    // The window's pixel size. Only a view without GL can change it: an
    // offscreen window keeps the size it was made with.
    void setFrameSize(float width, float height);
    // Design points shown in the frame under the policy.
    void setDesignResolution(float width, float height, ResolutionPolicy policy);

    // Scripted input in design points, converted through the view into window
    // pixels and delivered to the touch dispatcher as the desktop host does.
    // Several fingers in one event, as a multi-touch screen reports them.
    // atMicros is the engine-clock instant the input happened, anywhere
    // between the last frame and the next (a finger comes down between
    // frames); without it the input happens at the instant of the next frame,
    // as if that frame had seen it.
    using At = std::optional<int64_t>;
    void touch(TouchPhase phase, const std::vector<std::pair<int, Vec2>>& designPoints,
               At atMicros = std::nullopt);
    void touchDown(int id, const Vec2& designPoint, At atMicros = std::nullopt);
    void touchMove(int id, const Vec2& designPoint, At atMicros = std::nullopt);
    void touchUp(int id, const Vec2& designPoint, At atMicros = std::nullopt);
    void touchCancel(int id, const Vec2& designPoint, At atMicros = std::nullopt);
    // Down and up on the same frame, at the same instant.
    void tap(const Vec2& designPoint, int id = 1, At atMicros = std::nullopt);
    // The engine-clock instant of the next frame, taken one step (the last
    // frame's, or the configured one) after the last frame.
    int64_t nextFrameMicros() const;
    void pressBack();
    void pressMenu();
    void enterBackground();
    void enterForeground();

    // Writes the current frame as PNG (drawing it first when it was not
    // drawn); false without GL or on failure.
    bool screenshot(const std::string& pngPath);
    ManualClock& clock() { return *clock_; }
    bool hasGL() const;
    GLView* view();
    GLRenderer* renderer();  // null without GL
    Vec2 designToWindow(const Vec2& designPoint) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::shared_ptr<ManualClock> clock_;
    Application* app_ = nullptr;
    long frames_ = 0;
    long maxFrames_ = -1;
    double lastStep_ = 1.0 / 60.0;
    int renderEvery_ = 1;
    bool lastFrameDrawn_ = false;
    std::function<void(long)> frameHook_;
};

}  // namespace engine
