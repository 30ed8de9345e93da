/*
 * Turns a number into a centred row of digit pictures. The sprites are made once, hidden, in init,
 * and setNumber reuses them: it splits the value, dresses each sprite, measures the row, places it
 * and starts the hop. Tint, digit scale and opacity factor are read only while a new number is
 * being set, so they must be set before it.
 */
#include "game/play/field/ComboNumberLayer.h"

#include <algorithm>
#include <cstdio>

#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/sprites/sprite.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;

ComboNumberLayer* ComboNumberLayer::create() {
    auto* l = new ComboNumberLayer();
    return engine::finishCreate(l, l->init());
}

bool ComboNumberLayer::init() {
    if (!LayerRGBA::init()) {
        return false;
    }
    setContentSize(Size());
    for (int i = 0; i < DIGIT_MAX; ++i) {
        digits_[i] = Sprite::create();
        if (!digits_[i]) {
            return false;
        }
        digits_[i]->setAnchorPoint(Vec2(0.5f, 0.f));
        digits_[i]->setVisible(false);
        addChild(digits_[i], 0, TAG_DIGIT + i);
    }
    return true;
}

void ComboNumberLayer::setNumber(int n, bool animate, float hold) {
    if (n == number_) {
        return;
    }
    number_ = n;
    if (n <= 0) {
        setVisible(false);
        return;
    }
    setVisible(true);
    const int shown = std::min(n, 9999);
    int values[DIGIT_MAX] = {};
    int count = 0;
    for (int v = shown; v > 0 && count < DIGIT_MAX; v /= 10) {
        values[count++] = v % 10;
    }
    // From three digits on the row is drawn smaller: with digitScale_ 5, the number 99 gets scale
    // 5 and 100 gets scale 4.
    const float scale = (shown < 100 ? 1.0f : 0.8f) * digitScale_;
    float widths[DIGIT_MAX] = {};
    float total = 0.f;
    for (int i = 0; i < DIGIT_MAX; ++i) {
        Sprite* d = digits_[i];
        // A digit may still be hopping or fading from the previous number, and those actions would
        // disturb the opacity and position set below.
        d->stopAllActions();
        if (i >= count) {
            d->setVisible(false);
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof name, "number_w_%d.png", values[i]);
        d->setVisible(util::UI_Macro::updateSprite(d, name, false, 0.f));
        d->setColor(tint_);
        d->setScale(scale);
        d->setOpacity(static_cast<uint8_t>(255.f * opacityFactor_));
        widths[i] = d->getContentSize().width * scale * (values[i] == 1 ? 0.75f : 1.f);
        total += widths[i];
    }
    // Right to left around the centre, the ones digit rightmost.
    float right = total / 2.f;
    for (int i = 0; i < count; ++i) {
        digits_[i]->setPosition(Vec2(right - widths[i] / 2.f, 0.f));
        right -= widths[i];
    }
    if (!animate) {
        return;
    }
    // Each digit starts 0.1 s after its left neighbour but holds 0.1 s less, so they all begin to
    // fade together: with hold 1.0 that is 1.2 s after the call, for k = 0 as for k = 3.
    for (int i = count - 1; i >= 0; --i) {
        const float k = static_cast<float>(count - 1 - i);  // 0 for the highest digit
        digits_[i]->runAction(Sequence::create(
            {DelayTime::create(0.1f * k), MoveBy::create(0.1f, Vec2(0.f, 20.f)),
             MoveBy::create(0.1f, Vec2(0.f, -20.f)),
             DelayTime::create(std::max(0.f, hold - 0.1f * k)), FadeTo::create(0.5f, 0)}));
    }
}

}  // namespace game
