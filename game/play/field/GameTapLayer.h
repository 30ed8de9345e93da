#pragma once
// The touch surface over the pads: tracks every finger, turns touches into
// pad presses and releases in GameStatus, and counts a finger sliding onto
// another pad as a new tap there. It also keeps, per pad, the engine-clock
// instant of the first press since the sheet last judged, so a tap is judged
// when the finger came down rather than when the frame got to it.

#include <cstdint>
#include <vector>

#include "engine/scene/layer.h"
#include "game/play/GameStatus.h"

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

    // The engine-clock microseconds of the first press on pad since the last
    // clearTapTimes(); false when the pad was not pressed through this layer.
    bool getTapTime(int pad, int64_t* micros) const;
    void clearTapTimes();

protected:
    GameTapLayer();

private:
    bool isTracked(int id) const;
    void release(const std::vector<engine::Touch*>& touches);
    void press(int pad, int64_t micros);

    int columns_ = 0;
    int rows_ = 0;
    std::vector<int> tracked_;  // touch ids
    static constexpr int PADS = GameStatus::PAD_MAX;
    static constexpr int64_t NO_TAP = INT64_MIN;
    int64_t tapMicros_[PADS];
};

}  // namespace game
