#pragma once
// The director runs the frame loop: it owns the scheduler, the action
// manager, the touch and keypad dispatchers, the running scene and the view.
// One call of mainLoop() is one frame.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/base/types.h"

namespace engine {

class ActionManager;
class GLView;
class Renderer;
class Scene;
class Scheduler;
class TouchDispatcher;
class KeypadDispatcher;

class Director {
public:
    static Director* getInstance();

    // --- scenes (plain replacement; the old scene exits and is released)
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    Scene* getRunningScene() const { return runningScene_; }
    Scene* getNextScene() const { return nextScene_; }

    // --- frame loop
    void mainLoop();  // one frame: timers, actions, scene change, draw, pool drain
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return animationInterval_; }
    void startAnimation();
    void stopAnimation();
    bool isAnimating() const { return !invalid_; }
    void pause();  // frames still draw but nothing advances
    void resume();
    bool isPaused() const { return paused_; }
    void end();  // the host leaves its loop after this frame
    bool isEnded() const { return ended_; }
    float getDeltaTime() const { return deltaTime_; }
    uint64_t getTotalFrames() const { return totalFrames_; }
    // Off: frames still visit the scene (everything that runs in a visit
    // runs) but draw nothing; for hosts whose frames nobody looks at.
    void setDrawing(bool on) { drawing_ = on; }
    bool isDrawing() const { return drawing_; }
    // Draws the running scene as it stands, without advancing anything, so
    // its pixels can be read after frames that did not draw.
    void drawCurrentFrame();
    // Forces the next frame's delta (headless hosts step exactly one interval).
    void setNextDeltaTimeZero(bool zero) { nextDeltaZero_ = zero; }

    // --- view and resolution
    void setOpenGLView(GLView* view);  // not owned
    GLView* getOpenGLView() const { return view_; }
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }  // not owned
    Renderer* getRenderer() const { return renderer_; }
    Size getWinSize() const;  // design size in points
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    void setContentScaleFactor(float scale);
    float getContentScaleFactor() const { return contentScaleFactor_; }
    Vec2 convertToGL(const Vec2& windowPixel) const;  // window pixels to design points
    Mat4 getProjection() const;
    void setClearColor(const Color4F& c) { clearColor_ = c; }

    // --- subsystems
    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    TouchDispatcher* getTouchDispatcher() const { return touchDispatcher_.get(); }
    KeypadDispatcher* getKeypadDispatcher() const { return keypadDispatcher_.get(); }

    // Drops the scene stack and every schedule and puts the frame settings
    // (interval, clear colour, content scale) back; tests call it between
    // cases. The view and renderer stay: their owner detaches them.
    void reset();

private:
    Director();
    ~Director();
    void setNextScene();
    void drawScene();

    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<TouchDispatcher> touchDispatcher_;
    std::unique_ptr<KeypadDispatcher> keypadDispatcher_;
    std::vector<Scene*> sceneStack_;  // retained
    Scene* runningScene_ = nullptr;
    Scene* nextScene_ = nullptr;  // retained until it becomes the running scene
    bool sendCleanupToScene_ = false;
    GLView* view_ = nullptr;
    Renderer* renderer_ = nullptr;
    bool drawing_ = true;
    double animationInterval_ = 1.0 / 60.0;
    bool invalid_ = false;
    bool paused_ = false;
    bool ended_ = false;
    bool nextDeltaZero_ = true;
    int64_t lastUpdateMicros_ = 0;
    float deltaTime_ = 0.f;
    uint64_t totalFrames_ = 0;
    float contentScaleFactor_ = 1.f;
    Color4F clearColor_{0.f, 0.f, 0.f, 1.f};
};

}  // namespace engine
