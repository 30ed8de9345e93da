/*
 * Holds one reference to the pending scene from request() until poll() or cancel() gives it up.
 */
#include "app/transition/ScenePreloadSwitch.h"

#include "engine/director/director.h"

ScenePreloadSwitch::~ScenePreloadSwitch() {
    cancel();
}

bool ScenePreloadSwitch::request(SceneWithPreload* next) {
    if (next_ || !next) {
        return false;
    }
    next_ = next;
    next_->retain();
    next_->preloadAsync();
    return true;
}

bool ScenePreloadSwitch::poll() {
    if (!next_ || !next_->isLoaded()) {
        return false;
    }
    SceneWithPreload* next = next_;
    // Cleared before the callback and the replacement, so pending() is already false while they
    // run; the local pointer still carries the reference released last.
    next_ = nullptr;
    if (beforeSwitch_) {
        beforeSwitch_();
    }
    engine::Director::getInstance()->replaceScene(next);
    next->release();
    return true;
}

void ScenePreloadSwitch::cancel() {
    if (next_) {
        next_->release();
        next_ = nullptr;
    }
}
