#pragma once
// A full-window colour layer that swallows every touch at the highest
// priority: laid over a screen while the next scene loads, so nothing under
// it can be tapped twice.

#include <functional>

#include "engine/layers/layer_color.h"

class BaseCoverColorLayer : public engine::LayerColor {
public:
    static constexpr int TOUCH_PRIORITY = -128;
    static BaseCoverColorLayer* create(const engine::Color4B& color = engine::Color4B(0, 0, 0, 0));
    bool initWithColor(const engine::Color4B& color) override;

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // Called for each tap on the cover (screens use it to dismiss pop-ups).
    void setOnTap(std::function<void()> onTap) { onTap_ = std::move(onTap); }

private:
    std::function<void()> onTap_;
};
