/*
 * Builds a number from one sprite per decimal digit, sized to the digits' total width and greatest
 * height.
 */
#include "game/result/GameResultNumber.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/actions/action.h"
#include "engine/sprites/sprite.h"
#include "util/UI_Macro.h"

namespace game {

GameResultNumber* GameResultNumber::create(int value) {
    auto* number = new GameResultNumber();
    return engine::finishCreate(number, number->initWithValue(value));
}

std::string GameResultNumber::getFilename(int value) {
    char name[32];
    // The remainder is taken before the magnitude, so -37 gives -7 and then "result_7.png", and
    // even the lowest int is in range for abs.
    std::snprintf(name, sizeof name, "result_%d.png", std::abs(value % 10));
    return name;
}

bool GameResultNumber::initWithValue(int value) {
    if (!engine::LayerRGBA::init()) {
        return false;
    }
    value_ = value;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    // Digits from the ones up; a missing picture leaves its place empty.
    long rest = std::labs(static_cast<long>(value));
    std::vector<engine::Sprite*> byPosition;
    // The body runs once before the test, so 0 still yields one digit.
    do {
        engine::Sprite* digit =
            util::UI_Macro::createSprite(getFilename(static_cast<int>(rest % 10)));
        byPosition.push_back(digit);
        rest /= 10;
    } while (rest > 0);
    digits_ = static_cast<int>(byPosition.size());

    float width = 0.f;
    float height = 0.f;
    for (engine::Sprite* digit : byPosition) {
        if (digit) {
            width += digit->getContentSize().width;
            height = std::max(height, digit->getContentSize().height);
        }
    }
    // Missing pictures add no width here and are skipped below, so the digits that loaded close
    // up.
    setContentSize(engine::Size(width, height));

    float x = 0.f;
    // Starts at the highest position to place digits from left to right. For 105 the tags from the
    // left are 12, 11 and 10.
    for (int pos = digits_ - 1; pos >= 0; --pos) {
        engine::Sprite* digit = byPosition[static_cast<size_t>(pos)];
        if (!digit) {
            continue;
        }
        const float w = digit->getContentSize().width;
        digit->setPosition(x + w / 2.f, height / 2.f);
        addChild(digit, 0, DIGIT_TAG_BASE + pos);
        x += w;
    }
    return true;
}

}  // namespace game
