#pragma once
// The combo counter over the play field: up to four tinted white digits
// (tags 2..5 from the ones digit up) that hop in one after another, hold and
// fade out.

#include "engine/layers/layer_rgba.h"

namespace engine {
class Sprite;
}

namespace game {

class ComboNumberLayer : public engine::LayerRGBA {
public:
    static constexpr int DIGIT_MAX = 4;
    static constexpr int TAG_DIGIT = 2;

    static ComboNumberLayer* create();
    bool init() override;

    // Shows n (nothing when it is already shown; 0 hides the counter). With
    // animate the digits hop in from the highest down and fade out after hold seconds.
    void setNumber(int n, bool animate, float hold);
    int getNumber() const { return number_; }

    void setTint(const engine::Color3B& tint) { tint_ = tint; }
    const engine::Color3B& getTint() const { return tint_; }
    void setOpacityFactor(float f) { opacityFactor_ = f; }
    float getOpacityFactor() const { return opacityFactor_; }
    void setDigitScale(float s) { digitScale_ = s; }
    float getDigitScale() const { return digitScale_; }
    engine::Sprite* getDigit(int i) const { return digits_[i]; }

protected:
    ComboNumberLayer() = default;

private:
    int number_ = -1;
    engine::Sprite* digits_[DIGIT_MAX] = {};  // children, ones digit first
    engine::Color3B tint_{255, 255, 255};
    float opacityFactor_ = 0.5f;
    float digitScale_ = 5.0f;
};

}  // namespace game
