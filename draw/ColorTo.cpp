/*
 * Moves a node's colour from its value at the start to a fixed end colour. startWithTarget() takes
 * the starting colour and the signed difference per channel, and update() scales those differences
 * by the progress t.
 */
#include "draw/ColorTo.h"

#include "engine/scene/node.h"

namespace draw {

using namespace engine;

ColorTo* ColorTo::create(float duration, const Color3B& color) {
    auto* a = new ColorTo();
    return finishCreate(a, a->initWithDuration(duration, color));
}

bool ColorTo::initWithDuration(float duration, const Color3B& color) {
    ActionInterval::initWithDuration(duration);
    to_ = color;
    return true;
}

ColorTo* ColorTo::clone() const {
    return ColorTo::create(duration_, to_);
}

void ColorTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    from_ = target->getColor();
    delta_[0] = static_cast<float>(to_.r) - static_cast<float>(from_.r);
    delta_[1] = static_cast<float>(to_.g) - static_cast<float>(from_.g);
    delta_[2] = static_cast<float>(to_.b) - static_cast<float>(from_.b);
}

void ColorTo::update(float t) {
    if (!target_) {
        return;
    }
    // Works from the stored start colour, so truncation does not build up from step to step: 10 to
    // 21 at t = 0.5 gives 15.5, stored as 15.
    auto channel = [t](uint8_t start, float delta) {
        return static_cast<uint8_t>(static_cast<int>(static_cast<float>(start) + delta * t));
    };
    target_->setColor(Color3B(channel(from_.r, delta_[0]), channel(from_.g, delta_[1]),
                              channel(from_.b, delta_[2])));
}

}  // namespace draw
