/*
 * Advances the game by one frame per mainLoop() call and moves scenes in and out of the running
 * slot. The scene methods only record a request in nextScene_; mainLoop() carries it out after the
 * scheduler update, so a timer can ask for a change without its own scene being torn down under
 * it. Scenes are reference counted by hand: a stack entry, nextScene_ and runningScene_ each hold
 * a reference of their own. Pausing, stopping and ending are flags that mainLoop() reads.
 */
#include "engine/director/director.h"

#include "engine/actions/action_manager.h"
#include "engine/base/clock.h"
#include "engine/base/ref.h"
#include "engine/base/scheduler.h"
#include "engine/director/glview.h"
#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene.h"

namespace engine {

Director* Director::getInstance() {
    // Never destroyed: nodes may still be released during static destruction.
    static Director* instance = new Director();
    return instance;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      touchDispatcher_(std::make_unique<TouchDispatcher>()),
      keypadDispatcher_(std::make_unique<KeypadDispatcher>()) {
    ActionManager* am = actionManager_.get();
    // Actions advance only through this scheduler entry, as mainLoop() never calls the action
    // manager itself. They therefore stand still whenever the scheduler is not updated, and
    // reset() has to register the entry again.
    scheduler_->scheduleUpdate(am, Scheduler::PRIORITY_SYSTEM, false,
                               [am](float dt) { am->update(dt); });
}

Director::~Director() = default;

void Director::runWithScene(Scene* scene) {
    // Once a scene is running or waiting, this acts as a replacement. A null scene also goes that
    // way and is ignored there.
    if (!scene || runningScene_ || nextScene_) {
        replaceScene(scene);
        return;
    }
    pushScene(scene);
}

void Director::pushScene(Scene* scene) {
    if (!scene) {
        return;
    }
    // The covered scene stays on the stack and can come back through popScene(), so it exits
    // without cleanup().
    sendCleanupToScene_ = false;
    // This reference belongs to the stack; the second retain below belongs to nextScene_.
    scene->retain();
    sceneStack_.push_back(scene);
    // A request still waiting from earlier in the frame is overridden and gives its reference
    // back.
    if (nextScene_) {
        nextScene_->release();
    }
    nextScene_ = scene;
    nextScene_->retain();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        return;
    }
    if (sceneStack_.empty()) {
        pushScene(scene);
        return;
    }
    sendCleanupToScene_ = true;
    // Retained before the old entry is released, so replacing the top scene with itself cannot
    // drop its count to zero in between.
    scene->retain();
    // Gives up the stack's reference only. If this scene is running, runningScene_ keeps it alive
    // until setNextScene() has sent its exit calls.
    sceneStack_.back()->release();
    sceneStack_.back() = scene;
    if (nextScene_) {
        nextScene_->release();
    }
    nextScene_ = scene;
    nextScene_->retain();
}

void Director::popScene() {
    if (sceneStack_.empty()) {
        return;
    }
    sceneStack_.back()->release();
    sceneStack_.pop_back();
    // Popping the last scene ends the loop instead of switching. The running scene keeps its own
    // reference and gets its exit calls in reset().
    if (sceneStack_.empty()) {
        end();
        return;
    }
    sendCleanupToScene_ = true;
    if (nextScene_) {
        nextScene_->release();
    }
    nextScene_ = sceneStack_.back();
    nextScene_->retain();
}

void Director::setNextScene() {
    Scene* next = nextScene_;
    // Cleared before any callback runs, so a scene requested from onExit() or onEnter() lands in
    // an empty slot and is switched to in the next frame.
    nextScene_ = nullptr;
    if (runningScene_) {
        Scene* old = runningScene_;
        old->onExitTransitionDidStart();
        old->onExit();
        if (sendCleanupToScene_) {
            old->cleanup();
        }
        // Drops the running reference after the last callback. A scene covered by a push survives
        // this through its stack entry.
        old->release();
    }
    runningScene_ = next;  // keeps the reference nextScene_ held
    if (runningScene_) {
        runningScene_->onEnter();
        runningScene_->onEnterTransitionDidFinish();
    }
}

void Director::mainLoop() {
    if (ended_) {
        return;
    }
    int64_t now = systemClock().nowMicros();
    // Also covers the first frame: lastUpdateMicros_ starts at 0, and the difference would
    // otherwise be the whole clock reading.
    if (nextDeltaZero_) {
        deltaTime_ = 0.f;
        nextDeltaZero_ = false;
    } else {
        // Subtracts as integers and divides as double before narrowing, so a large clock value
        // costs no precision: 16667 microseconds become about 0.0167 seconds.
        deltaTime_ = static_cast<float>(static_cast<double>(now - lastUpdateMicros_) / 1e6);
        // A clock that stepped back must not run timers and actions backwards.
        if (deltaTime_ < 0.f) {
            deltaTime_ = 0.f;
        }
    }
    // Stored before the stopped and paused branches, so those frames use up their time as well.
    lastUpdateMicros_ = now;

    if (invalid_) {
        // Stopped loop: no timers, actions or drawing, but results of work
        // finished on other threads are still delivered.
        scheduler_->drainMainThreadQueue();
        AutoreleasePool::current()->clear();
        return;
    }
    if (!paused_) {
        scheduler_->update(deltaTime_);
    } else {
        // Nothing advances, but work finished on other threads is delivered.
        scheduler_->drainMainThreadQueue();
    }
    // Comes after the scheduler, so a change requested by a timer shows in this same frame. It
    // also runs while paused.
    if (nextScene_) {
        setNextScene();
    }
    touchDispatcher_->applyPendingChanges();
    keypadDispatcher_->applyPendingChanges();
    drawScene();
    ++totalFrames_;
    // Emptied last, so autoreleased objects live until the frame has been drawn.
    AutoreleasePool::current()->clear();
}

void Director::drawScene() {
    // The projection lives in the renderer's projection stack; node model-views
    // start from identity so drawing code can combine them with whatever
    // projection is current (an off-screen target swaps it).
    Mat4 projection = getProjection();
    Mat4 root;
    if (drawing_ && renderer_ && view_ && view_->hasGL()) {
        renderer_->beginFrame(view_->getViewPortRect(), projection, clearColor_);
        if (runningScene_) {
            runningScene_->visit(renderer_, root, 0);
        }
        renderer_->endFrame();
        view_->swapBuffers();
    } else if (runningScene_) {
        // Visiting with a null renderer still runs the per-visit work, so code reached from
        // visit() has to cope without one.
        runningScene_->visit(nullptr, root, 0);
    }
}

// Switches drawing on for a single pass and restores the earlier setting. The frame counter and
// the delta stay as they were.
void Director::drawCurrentFrame() {
    const bool was = drawing_;
    drawing_ = true;
    drawScene();
    drawing_ = was;
}

void Director::setAnimationInterval(double seconds) {
    animationInterval_ = seconds;
}

void Director::startAnimation() {
    invalid_ = false;
    nextDeltaZero_ = true;  // time spent stopped is not a frame's worth of progress
}

void Director::stopAnimation() {
    invalid_ = true;
}

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    paused_ = false;
    nextDeltaZero_ = true;
}

void Director::end() {
    ended_ = true;
}

void Director::setOpenGLView(GLView* view) {
    view_ = view;
}

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size(384.f, 683.f);
}

Size Director::getWinSizeInPixels() const {
    return getWinSize() * contentScaleFactor_;
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : getWinSize();
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2();
}

void Director::setContentScaleFactor(float scale) {
    if (scale > 0.f) {
        contentScaleFactor_ = scale;
    }
}

Vec2 Director::convertToGL(const Vec2& windowPixel) const {
    return view_ ? view_->convertWindowToDesign(windowPixel) : windowPixel;
}

// Puts the design origin at the bottom left of the viewport and accepts depths from -1024 to 1024.
// Computed anew on each call, so a changed design size counts from the next frame on.
Mat4 Director::getProjection() const {
    Size s = getWinSize();
    return Mat4::orthographic(0.f, s.width, 0.f, s.height, -1024.f, 1024.f);
}

void Director::reset() {
    // The running scene leaves first, while the scheduler, action manager and dispatchers still
    // hold what it registered and its callbacks can use them.
    if (runningScene_) {
        runningScene_->onExitTransitionDidStart();
        runningScene_->onExit();
        runningScene_->cleanup();
        runningScene_->release();
        runningScene_ = nullptr;
    }
    if (nextScene_) {
        nextScene_->release();
        nextScene_ = nullptr;
    }
    for (Scene* s : sceneStack_) {
        s->release();
    }
    sceneStack_.clear();
    AutoreleasePool::current()->clear();
    ActionManager* am = actionManager_.get();
    // Removes the action manager's own entry too; without the registration below, no action would
    // advance after a reset.
    scheduler_->unscheduleAll();
    actionManager_->removeAllActions();
    scheduler_->scheduleUpdate(am, Scheduler::PRIORITY_SYSTEM, false,
                               [am](float dt) { am->update(dt); });
    touchDispatcher_->removeAllDelegates();
    drawing_ = true;
    // Fingers still down belong to the old run; with no delegates left this
    // only forgets them, so the next run's first touch is not taken for a repeat.
    touchDispatcher_->cancelAllTouches();
    keypadDispatcher_->removeAllDelegates();
    invalid_ = false;
    paused_ = false;
    ended_ = false;
    nextDeltaZero_ = true;
    totalFrames_ = 0;
    animationInterval_ = 1.0 / 60.0;
    contentScaleFactor_ = 1.f;
    clearColor_ = Color4F(0.f, 0.f, 0.f, 1.f);
}

}  // namespace engine
