/*
 * Wraps an interval action and bends its progress along a curve. The ease keeps the clock: its
 * inherited step() computes t, update() passes it through the subclass's ease(), and the result
 * goes straight to the inner action's update(). The inner action is started and stopped along with
 * the ease but its step() is not called, so its own elapsed time does not advance.
 */
#include "engine/actions/action_ease.h"

#include <cmath>

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kBackOvershoot = 1.70158f;

template <typename T>
T* makeEase(ActionInterval* inner) {
    auto* e = new T();
    return finishCreate(e, e->initWithAction(inner));
}

// Four parabolas that meet at height 1, since 7.5625 is 2.75 squared. Each shift of t centres an
// arc on its low point, and the added constant is the height there: 0.75, 0.9375, 0.984375. For t
// = 0.5 the second arc gives about 0.0156 + 0.75 = 0.7656.
float bounceTime(float t) {
    if (t < 1.f / 2.75f) {
        return 7.5625f * t * t;
    }
    if (t < 2.f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

ActionEase::~ActionEase() {
    // Still null when initWithAction refused its argument.
    if (inner_) {
        inner_->release();
    }
}

bool ActionEase::initWithAction(ActionInterval* action) {
    if (!action) {
        return false;
    }
    // The duration is copied once here; a later setDuration on the inner action does not change
    // the pace of the ease.
    ActionInterval::initWithDuration(action->getDuration());
    action->retain();
    inner_ = action;
    return true;
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void ActionEase::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // The ends bypass ease() so the inner action gets exactly 0 and 1. The elastic formula with
    // period 0.3, for one, would finish at about 1.0005.
    float e = t <= 0.f ? 0.f : (t >= 1.f ? 1.f : ease(t));
    // Between the ends e may lie below 0 or above 1 for the back and elastic curves.
    inner_->update(e);
}

// --- rate eases

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
    EaseIn* e = makeEase<EaseIn>(action);
    if (e) {
        e->rate_ = rate;
    }
    return e;
}

EaseIn* EaseIn::clone() const {
    // The inner action holds its own target and running state, so the copy gets a clone of it
    // instead of sharing it.
    return create(inner_->clone(), rate_);
}

ActionEase* EaseIn::reverse() const {
    ActionInterval* r = inner_->reverse();
    // Played backwards, a slow start becomes a slow end, hence the opposite ease at the same rate.
    return r ? EaseOut::create(r, rate_) : nullptr;
}

float EaseIn::ease(float t) const {
    return std::pow(t, rate_);
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
    EaseOut* e = makeEase<EaseOut>(action);
    if (e) {
        e->rate_ = rate;
    }
    return e;
}

EaseOut* EaseOut::clone() const {
    return create(inner_->clone(), rate_);
}

ActionEase* EaseOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseIn::create(r, rate_) : nullptr;
}

float EaseOut::ease(float t) const {
    // A zero rate would divide by zero, so it leaves time unchanged.
    return rate_ != 0.f ? std::pow(t, 1.f / rate_) : t;
}

EaseInOut* EaseInOut::create(ActionInterval* action, float rate) {
    EaseInOut* e = makeEase<EaseInOut>(action);
    if (e) {
        e->rate_ = rate;
    }
    return e;
}

EaseInOut* EaseInOut::clone() const {
    return create(inner_->clone(), rate_);
}

EaseInOut* EaseInOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseInOut::create(r, rate_) : nullptr;
}

float EaseInOut::ease(float t) const {
    // Doubling t gives each half its own 0..1 range. With rate 2, t = 0.25 yields 0.125 and t =
    // 0.75 yields 0.875, mirrored around the midpoint.
    t *= 2.f;
    if (t < 1.f) {
        return 0.5f * std::pow(t, rate_);
    }
    return 1.f - 0.5f * std::pow(2.f - t, rate_);
}

// --- sine

EaseSineIn* EaseSineIn::create(ActionInterval* action) {
    return makeEase<EaseSineIn>(action);
}

EaseSineIn* EaseSineIn::clone() const {
    return create(inner_->clone());
}

ActionEase* EaseSineIn::reverse() const {
    ActionInterval* r = inner_->reverse();
    // The sine pair are exact mirrors: 1 - easeIn(1 - t) equals easeOut(t).
    return r ? EaseSineOut::create(r) : nullptr;
}

float EaseSineIn::ease(float t) const {
    return 1.f - std::cos(t * kPi / 2.f);
}

EaseSineOut* EaseSineOut::create(ActionInterval* action) {
    return makeEase<EaseSineOut>(action);
}

EaseSineOut* EaseSineOut::clone() const {
    return create(inner_->clone());
}

ActionEase* EaseSineOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseSineIn::create(r) : nullptr;
}

float EaseSineOut::ease(float t) const {
    return std::sin(t * kPi / 2.f);
}

EaseSineInOut* EaseSineInOut::create(ActionInterval* action) {
    return makeEase<EaseSineInOut>(action);
}

EaseSineInOut* EaseSineInOut::clone() const {
    return create(inner_->clone());
}

EaseSineInOut* EaseSineInOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseSineInOut::create(r) : nullptr;
}

float EaseSineInOut::ease(float t) const {
    // Half a cosine wave scaled to 0..1; t = 0.25 gives about 0.146.
    return -0.5f * (std::cos(kPi * t) - 1.f);
}

// --- back

EaseBackIn* EaseBackIn::create(ActionInterval* action) {
    return makeEase<EaseBackIn>(action);
}

EaseBackIn* EaseBackIn::clone() const {
    return create(inner_->clone());
}

ActionEase* EaseBackIn::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseBackOut::create(r) : nullptr;
}

float EaseBackIn::ease(float t) const {
    // Negative while t is below about 0.63, with a dip of roughly 0.1; t = 0.5 gives about -0.088.
    return t * t * ((kBackOvershoot + 1.f) * t - kBackOvershoot);
}

EaseBackOut* EaseBackOut::create(ActionInterval* action) {
    return makeEase<EaseBackOut>(action);
}

EaseBackOut* EaseBackOut::clone() const {
    return create(inner_->clone());
}

ActionEase* EaseBackOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseBackIn::create(r) : nullptr;
}

float EaseBackOut::ease(float t) const {
    // Shifting t to -1..0 lets the cubic run back from the end, so t = 0.5 gives about 1.088, the
    // mirror of EaseBackIn.
    t -= 1.f;
    return t * t * ((kBackOvershoot + 1.f) * t + kBackOvershoot) + 1.f;
}

// --- bounce and elastic

EaseBounceOut* EaseBounceOut::create(ActionInterval* action) {
    return makeEase<EaseBounceOut>(action);
}

EaseBounceOut* EaseBounceOut::clone() const {
    return create(inner_->clone());
}

EaseBounceOut* EaseBounceOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseBounceOut::create(r) : nullptr;
}

float EaseBounceOut::ease(float t) const {
    return bounceTime(t);
}

EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    EaseElasticOut* e = makeEase<EaseElasticOut>(action);
    if (e) {
        // ease() divides by the period, so zero and negative values are replaced by the default.
        e->period_ = period > 0.f ? period : 0.3f;
    }
    return e;
}

EaseElasticOut* EaseElasticOut::clone() const {
    return create(inner_->clone(), period_);
}

EaseElasticOut* EaseElasticOut::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? EaseElasticOut::create(r, period_) : nullptr;
}

float EaseElasticOut::ease(float t) const {
    // A quarter-period shift puts the sine at -1 for t = 0, which makes the curve start at 0; the
    // power term then shrinks the swing around 1.
    float s = period_ / 4.f;
    return std::pow(2.f, -10.f * t) * std::sin((t - s) * 2.f * kPi / period_) + 1.f;
}

}  // namespace engine
