#include "engine/actions/action.h"

#include <algorithm>
#include <cfloat>

namespace engine {

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

void Action::stop() {
    target_ = nullptr;
}

bool ActionInterval::initWithDuration(float d) {
    // A zero duration would divide by zero; such actions finish on their first step.
    duration_ = d <= 0.f ? FLT_EPSILON : d;
    elapsed_ = 0.f;
    firstTick_ = true;
    return true;
}

bool ActionInterval::isDone() const {
    return elapsed_ >= duration_;
}

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0.f;
    firstTick_ = true;
}

void ActionInterval::step(float dt) {
    if (firstTick_) {
        firstTick_ = false;
        // The first step shows the start; an action without duration is
        // already at its end.
        elapsed_ = duration_ <= FLT_EPSILON ? duration_ : 0.f;
    } else {
        elapsed_ += dt;
    }
    float t = std::max(0.f, std::min(1.f, elapsed_ / std::max(duration_, FLT_EPSILON)));
    update(t);
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
}

void ActionInstant::step(float dt) {
    done_ = true;
    update(1.f);
}

}  // namespace engine
