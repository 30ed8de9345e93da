#pragma once
// Where the game scene goes when the child goes home. Music select sets this
// once it exists; quick play sets it to end its session. When empty, the
// application's music-select hook is used, else its first scene.

#include <functional>

class SceneWithPreload;

namespace game {

struct GameScenePieces {
    std::function<SceneWithPreload*()> createHomeScene;
    // Called once the result screen has opened (quick play prints its line).
    std::function<void()> onResultOpened;
    // Every game of this session plays itself (quick play's --autoplay).
    bool autoplay = false;

    static GameScenePieces& get();
};

}  // namespace game
