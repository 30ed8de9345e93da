#pragma once
// The score on the result paper, drawn with the red digit pictures
// "result_0.png" .. "result_9.png". Colour and opacity cascade to the digits,
// so the paper's fades reach them.

#include <string>

#include "engine/layers/layer_rgba.h"

namespace game {

class GameResultNumber : public engine::LayerRGBA {
public:
    static constexpr int DIGIT_TAG_BASE = 10;  // + position: 10 ones, 11 tens, 12 hundreds

    // Negative values show as their magnitude; 0 shows one "0".
    static GameResultNumber* create(int value);
    bool initWithValue(int value);

    // "result_%d.png" with the value's last decimal digit.
    static std::string getFilename(int value);

    int getValue() const { return value_; }
    int getDigitCount() const { return digits_; }

protected:
    GameResultNumber() = default;

private:
    int value_ = 0;
    int digits_ = 0;
};

}  // namespace game
