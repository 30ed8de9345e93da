#pragma once
// A background picture repeated vertically that scrolls upwards with the
// music's tempo (paused with the game).

#include <string>

#include "engine/scene/layer.h"

namespace game {

class GameBackground : public engine::Layer {
public:
    static constexpr int TAG_CONTAINER = 1;

    // nullptr when the picture is missing.
    static GameBackground* create(const std::string& file);
    bool initWithFile(const std::string& file);

    // Speed factor: 0.5 for the far background, 1.0 for the fever background.
    void moveAnimation(float speed) { speed_ = speed; }
    float getSpeed() const { return speed_; }
    float getTileHeight() const { return tileHeight_; }
    engine::Node* getContainer() const { return container_; }
    void update(float dt) override;

protected:
    GameBackground() = default;

private:
    engine::Node* container_ = nullptr;  // child
    float tileHeight_ = 0.f;
    float speed_ = 0.f;
};

}  // namespace game
