#pragma once
// The blank white scene a paused-away game leaves through: it shows white
// while home (music select, `GameServices`) preloads, then switches to it.

#include "app/transition/ScenePreloadSwitch.h"
#include "app/transition/SceneWithPreload.h"

namespace game {

class GameNextSceneBlancScene : public SceneWithPreload {
public:
    static GameNextSceneBlancScene* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    void preloadAsync() override {}
    float progressPreload() override { return 0.f; }
    bool isLoaded() override { return true; }

    // Starts the preload-then-switch to `next` (ignored while one is pending).
    void onNextScene(SceneWithPreload* next);
    void waitLoadScene(float dt);

private:
    ScenePreloadSwitch switch_;
};

}  // namespace game
