#pragma once
// A number of up to three digits drawn with the digit pictures
// "number_w_0.png" .. "number_w_9.png", right-aligned: the ones digit's right
// edge is at the content width. Only the last three decimal digits show and
// leading zeros are dropped (1234 shows 234, 1000 shows 0). Colour and
// opacity cascade to the digits.

#include "engine/base/types.h"
#include "engine/layers/layer_rgba.h"

namespace common {

class CommonNumber : public engine::LayerRGBA {
public:
    static constexpr int DIGIT_TAG_BASE = 1000;  // + position: 1000 ones, 1001 tens, 1002 hundreds
    static constexpr int MAX_DIGITS = 3;

    // Builds the widget and adds it to parent (z-order 0); null without a parent.
    static CommonNumber* createNumber(int value, const engine::Color3B& color, float scale,
                                      engine::Node* parent);

    void updateNumber(int value);
    void updateColor(const engine::Color3B& color);
    void updateNumberScale(float scale);

    int getValue() const { return value_; }

protected:
    CommonNumber() = default;
    bool initNumber(int value, const engine::Color3B& color, float scale);

private:
    // Digits by position and how many positions show.
    static int splitDigits(int value, int digits[MAX_DIGITS]);
    // Colour, scale and anchor of every digit, then content size and positions.
    void layout();

    int value_ = 0;
    engine::Color3B color_{255, 255, 255};
    float scale_ = 1.f;
};

}  // namespace common
