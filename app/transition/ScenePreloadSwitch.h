#pragma once
// The switcher's half of the preload-then-switch protocol, shared by every
// scene or layer that leaves for another scene:
//   request(next)  -> retains next, starts its preload (ignored while one is pending)
//   poll()         -> once next reports loaded, replaces the running scene
// The owner schedules poll() every frame while pending() is true.

#include <functional>

#include "app/transition/SceneWithPreload.h"

class ScenePreloadSwitch {
public:
    ScenePreloadSwitch() = default;
    ~ScenePreloadSwitch();
    ScenePreloadSwitch(const ScenePreloadSwitch&) = delete;
    ScenePreloadSwitch& operator=(const ScenePreloadSwitch&) = delete;

    // False when a scene is already pending (only the first request counts)
    // or next is null.
    bool request(SceneWithPreload* next);
    // True when the switch happened on this call.
    bool poll();
    bool pending() const { return next_ != nullptr; }
    SceneWithPreload* pendingScene() const { return next_; }
    // Runs just before the replacement (e.g. keep-screen-on off).
    void setBeforeSwitch(std::function<void()> fn) { beforeSwitch_ = std::move(fn); }
    // Drops a pending scene without switching.
    void cancel();

private:
    SceneWithPreload* next_ = nullptr;
    std::function<void()> beforeSwitch_;
};
