#pragma once
// The touch surface over the pads: tracks every finger, turns touches into
// pad presses and releases in GameStatus, and counts a finger sliding onto
// another pad as a new tap there.

#include <vector>

#include "engine/scene/layer.h"

namespace game {

class GameTapLayer : public engine::Layer {
public:
    static constexpr int TOUCH_PRIORITY = -128;

    // A side x side square over a columns x rows grid.
    static GameTapLayer* create(float side, int columns, int rows);
    bool initWithGrid(float side, int columns, int rows);

    // The pad under a point of this layer's space, or -1 outside the grid.
    int getTapIndex(const engine::Vec2& point) const;

    void onTouchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches,
                            engine::Event* event) override;

    size_t getTrackedCount() const { return tracked_.size(); }

protected:
    GameTapLayer() = default;

private:
    bool isTracked(int id) const;
    void release(const std::vector<engine::Touch*>& touches);

    int columns_ = 0;
    int rows_ = 0;
    std::vector<int> tracked_;  // touch ids
};

}  // namespace game
