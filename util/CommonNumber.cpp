/*
 * Shows a number as up to three digit sprites, which are children found by tag, the ones digit
 * first. updateNumber splits the value, then creates, changes or removes sprites, and layout
 * afterwards applies colour, scale and positions. The children themselves are the only record of
 * which digits exist, so every loop must cope with a missing tag.
 */
#include "util/CommonNumber.h"

#include <algorithm>
#include <cstdio>

#include "engine/sprites/sprite.h"
#include "util/UI_Macro.h"

namespace common {

namespace {
std::string digitPicture(int digit) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "number_w_%d.png", digit);
    return buf;
}
}  // namespace

CommonNumber* CommonNumber::createNumber(int value, const engine::Color3B& color, float scale,
                                         engine::Node* parent) {
    if (!parent) {
        return nullptr;
    }
    auto* widget = new CommonNumber();
    if (!engine::finishCreate(widget, widget->initNumber(value, color, scale))) {
        return nullptr;
    }
    parent->addChild(widget, 0);
    return widget;
}

bool CommonNumber::initNumber(int value, const engine::Color3B& color, float scale) {
    if (!LayerRGBA::init()) {
        return false;
    }
    color_ = color;
    scale_ = scale;
    setCascadeColorEnabled(true);
    setCascadeOpacityEnabled(true);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    ignoreAnchorPointForPosition(false);
    updateNumber(value);
    return true;
}

// Fills all the positions, ones first, and returns the highest non-zero position plus one, but at
// least 1 so that zero still shows. 40 gives digits 0, 4, 0 and returns 2; 205 gives 5, 0, 2 and
// returns 3.
int CommonNumber::splitDigits(int value, int digits[MAX_DIGITS]) {
    int shown = 1;
    for (int i = 0; i < MAX_DIGITS; ++i) {
        digits[i] = value % 10;
        value /= 10;
        if (digits[i] != 0) {
            shown = i + 1;
        }
    }
    return shown;
}

void CommonNumber::updateNumber(int value) {
    value_ = value;
    int digits[MAX_DIGITS];
    const int shown = splitDigits(value, digits);
    for (int i = 0; i < MAX_DIGITS; ++i) {
        auto* sprite = static_cast<engine::Sprite*>(getChildByTag(DIGIT_TAG_BASE + i));
        // Removes digits left from a longer number: going from 120 to 7 drops tags 1001 and 1002.
        if (i >= shown) {
            if (sprite) {
                sprite->removeFromParentAndCleanup(true);
            }
            continue;
        }
        const std::string picture = digitPicture(digits[i]);
        if (sprite) {
            if (!util::UI_Macro::updateSprite(sprite, picture, false, 0.f)) {
                sprite->removeFromParentAndCleanup(true);  // no picture: leave the digit out
            }
        } else {
            util::UI_Macro::createSprite(picture, DIGIT_TAG_BASE + i, DIGIT_TAG_BASE + i, this);
        }
    }
    layout();
}

// Colour does not affect size, so no new layout is needed.
void CommonNumber::updateColor(const engine::Color3B& color) {
    color_ = color;
    for (int i = 0; i < MAX_DIGITS; ++i) {
        if (engine::Node* digit = getChildByTag(DIGIT_TAG_BASE + i)) {
            digit->setColor(color_);
        }
    }
}

void CommonNumber::updateNumberScale(float scale) {
    scale_ = scale;
    layout();
}

// The first pass must finish before the second, because positions start from the total width.
// Three digits 10 wide at scale 2 give width 60, with right edges at 60, 40 and 20.
void CommonNumber::layout() {
    float width = 0.f;
    float height = 0.f;
    for (int i = 0; i < MAX_DIGITS; ++i) {
        engine::Node* digit = getChildByTag(DIGIT_TAG_BASE + i);
        if (!digit) {
            continue;
        }
        digit->setColor(color_);
        digit->setScale(scale_);
        // Anchored at the bottom right, so a digit's x is its right edge.
        digit->setAnchorPoint(engine::Vec2(1.f, 0.f));
        width += digit->getContentSize().width * scale_;
        height = std::max(height, digit->getContentSize().height * scale_);
    }
    setContentSize(engine::Size(width, height));
    float x = width;
    for (int i = 0; i < MAX_DIGITS; ++i) {
        engine::Node* digit = getChildByTag(DIGIT_TAG_BASE + i);
        if (!digit) {
            continue;
        }
        digit->setPosition(x, 0.f);
        x -= digit->getContentSize().width * scale_;
    }
}

}  // namespace common
