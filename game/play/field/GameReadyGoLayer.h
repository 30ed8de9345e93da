#pragma once
// The count-in before the music: "ready" crosses the window from right to
// left, then "go" with its balloon pops up and grows while fading out. Driven
// every frame from the music time by update().

#include "engine/scene/layer.h"

namespace engine {
class Sprite;
}

namespace game {

class GameReadyGoLayer : public engine::Layer {
public:
    static constexpr int TAG_READY = 2;
    static constexpr int TAG_BALLOON = 3;
    static constexpr int TAG_CAPTION = 4;
    static constexpr int TAG_GO = 5;
    static constexpr float READY_SCALE = 1.2f;

    static GameReadyGoLayer* create();
    bool init() override;

    using engine::Layer::update;
    void update();
    void showReady(float progress);
    void hideReady();
    void showGo();
    void fadeoutGo(float progress);
    void hideGo();

    bool isReadySoundPlayed() const { return readySoundPlayed_; }
    engine::Sprite* getReady() const { return ready_; }
    engine::Sprite* getGo() const { return go_; }
    engine::Sprite* getBalloon() const { return balloon_; }

protected:
    GameReadyGoLayer() = default;

private:
    bool readySoundPlayed_ = false;
    engine::Sprite* ready_ = nullptr;    // child
    engine::Sprite* go_ = nullptr;       // child
    engine::Sprite* balloon_ = nullptr;  // child
};

}  // namespace game
