/*
 * Turns a progress value t, normally 0 to 1, into positions, scales, angles, opacities, colors or
 * visibility on a target node. Creation stores the parameters, startWithTarget captures what the
 * node holds at that moment, and update(t) computes the new value from that captured start. So
 * startWithTarget has to run before update. MoveTo, JumpTo and BezierTo turn their absolute goal
 * into an offset at start and then rely on the update of their relative base class. Clones are
 * built from the stored parameters, so copying a running action gives one that has not started.
 */
#include "engine/actions/action_interval.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/node.h"

namespace engine {

namespace {

uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    float v = static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t;
    return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Places target at start + offset along a path. Moves made by others since
// the last frame (another move running at the same time) are kept: they
// shift the path instead of being overwritten.
void placeOnPath(Node* target, Vec2& start, Vec2& previous, const Vec2& offset) {
    // The gap between the node's position and the one written last is what others moved it. If
    // start is 0, previous is 10 and the node is found at 13, start becomes 3, and an offset of 20
    // puts it at 23.
    start += target->getPosition() - previous;
    // previous has to match what is written to the node, or the next call would take the
    // difference for an outside move.
    previous = start + offset;
    target->setPosition(previous);
}

// Weighs four points with factors that add up to 1, so t = 0 gives a and t = 1 gives d. For 0, 0,
// 100, 100 at t = 0.5 the weights are 0.125, 0.375, 0.375, 0.125 and the result is 50.
float cubicBezier(float a, float b, float c, float d, float t) {
    float u = 1.f - t;
    return u * u * u * a + 3.f * t * u * u * b + 3.f * t * t * u * c + t * t * t * d;
}

}  // namespace

// --- MoveBy / MoveTo

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    auto* a = new MoveBy();
    return finishCreate(a, a->initWithDuration(duration, delta));
}

bool MoveBy::initWithDuration(float duration, const Vec2& delta) {
    // The two-argument overload hides the base one, so the base has to be named here.
    ActionInterval::initWithDuration(duration);
    delta_ = delta;
    return true;
}

MoveBy* MoveBy::clone() const {
    return MoveBy::create(duration_, delta_);
}

// Goes back by the same offset from wherever the node is when the reversed action starts, not from
// a remembered position.
MoveBy* MoveBy::reverse() const {
    return MoveBy::create(duration_, -delta_);
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Both start out equal, so the first placeOnPath call sees only moves made after this point.
    start_ = previous_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (!target_) {
        return;
    }
    placeOnPath(target_, start_, previous_, delta_ * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    auto* a = new MoveTo();
    return finishCreate(a, a->initWithDuration(duration, position));
}

bool MoveTo::initWithDuration(float duration, const Vec2& position) {
    ActionInterval::initWithDuration(duration);
    end_ = position;
    return true;
}

MoveTo* MoveTo::clone() const {
    return MoveTo::create(duration_, end_);
}

// The base call captures start_ and previous_, then delta_ is worked out so that MoveBy::update
// can do the rest. With end_ at 300 and the node at 100, delta_ is 200. Outside moves still shift
// the path, so the node then ends at end_ plus that shift.
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    delta_ = end_ - target->getPosition();
}

// --- ScaleTo / ScaleBy

ScaleTo* ScaleTo::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleTo();
    return finishCreate(a, a->initWithDuration(duration, scaleX, scaleY));
}

bool ScaleTo::initWithDuration(float duration, float scaleX, float scaleY) {
    ActionInterval::initWithDuration(duration);
    endX_ = scaleX;
    endY_ = scaleY;
    return true;
}

ScaleTo* ScaleTo::clone() const {
    return ScaleTo::create(duration_, endX_, endY_);
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
    deltaX_ = endX_ - startX_;
    deltaY_ = endY_ - startY_;
}

void ScaleTo::update(float t) {
    if (!target_) {
        return;
    }
    // Holds the final scale for any t past 1: from 1 to 2, t = 1.1 gives 2 and not 2.1. The sum
    // uses the deltas rather than endX_ and endY_ because ScaleBy inherits this method and keeps
    // factors in those fields.
    if (t >= 1.f) {
        target_->setScale(startX_ + deltaX_, startY_ + deltaY_);
        return;
    }
    target_->setScale(startX_ + deltaX_ * t, startY_ + deltaY_ * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) {
    return create(duration, scale, scale);
}

ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    auto* a = new ScaleBy();
    return finishCreate(a, a->initWithDuration(duration, scaleX, scaleY));
}

ScaleBy* ScaleBy::clone() const {
    return ScaleBy::create(duration_, endX_, endY_);
}

// Uses the reciprocal factors, so 2 becomes 0.5. A factor of 0 has no reciprocal; it stays 0,
// which avoids the division.
ScaleBy* ScaleBy::reverse() const {
    return ScaleBy::create(duration_, endX_ != 0.f ? 1.f / endX_ : 0.f,
                           endY_ != 0.f ? 1.f / endY_ : 0.f);
}

// The base call captures the start scale but computes its deltas as if the factors were absolute
// scales, so they are replaced afterwards. From scale 2 with factor 3 the delta is 4 and the end
// is 6.
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // endX_/endY_ hold the factors; the delta is relative to the start.
    deltaX_ = startX_ * endX_ - startX_;
    deltaY_ = startY_ * endY_ - startY_;
}

// --- RotateTo / RotateBy

RotateTo* RotateTo::create(float duration, float degrees) {
    auto* a = new RotateTo();
    return finishCreate(a, a->initWithDuration(duration, degrees));
}

bool RotateTo::initWithDuration(float duration, float degrees) {
    ActionInterval::initWithDuration(duration);
    dst_ = degrees;
    return true;
}

RotateTo* RotateTo::clone() const {
    return RotateTo::create(duration_, dst_);
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // fmod keeps the sign and drops whole turns, so a node at 725 degrees starts from 5.
    start_ = std::fmod(target->getRotation(), 360.f);
    float diff = std::fmod(dst_ - start_, 360.f);
    // Brings the difference into -180..180 to get the shorter way round. From 350 to 10 it is
    // -340, which becomes 20, so the node turns forward and ends at 370, the same direction as 10.
    // A difference of exactly 180 either way is left alone.
    if (diff > 180.f) {
        diff -= 360.f;
    } else if (diff < -180.f) {
        diff += 360.f;
    }
    diff_ = diff;
}

void RotateTo::update(float t) {
    if (target_) {
        target_->setRotation(start_ + diff_ * t);
    }
}

RotateBy* RotateBy::create(float duration, float deltaDegrees) {
    auto* a = new RotateBy();
    return finishCreate(a, a->initWithDuration(duration, deltaDegrees));
}

bool RotateBy::initWithDuration(float duration, float deltaDegrees) {
    ActionInterval::initWithDuration(duration);
    delta_ = deltaDegrees;
    return true;
}

RotateBy* RotateBy::clone() const {
    return RotateBy::create(duration_, delta_);
}

RotateBy* RotateBy::reverse() const {
    return RotateBy::create(duration_, -delta_);
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Unlike RotateTo, neither the start angle nor the delta is reduced, so a delta of 720 makes
    // two full turns.
    start_ = target->getRotation();
}

void RotateBy::update(float t) {
    if (target_) {
        target_->setRotation(start_ + delta_ * t);
    }
}

// --- fades

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    auto* a = new FadeTo();
    return finishCreate(a, a->initWithDuration(duration, opacity));
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity) {
    ActionInterval::initWithDuration(duration);
    to_ = opacity;
    return true;
}

FadeTo* FadeTo::clone() const {
    return FadeTo::create(duration_, to_);
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start rather than at creation, so a fade continues from the opacity an earlier
    // action left.
    from_ = target->getOpacity();
}

void FadeTo::update(float t) {
    if (target_) {
        target_->setOpacity(lerpByte(from_, to_, t));
    }
}

FadeIn* FadeIn::create(float duration) {
    auto* a = new FadeIn();
    return finishCreate(a, a->initWithDuration(duration, 255));
}

// Overridden so that the copy stays a FadeIn; FadeTo::clone would build a plain FadeTo, whose
// reverse() is null.
FadeIn* FadeIn::clone() const {
    return FadeIn::create(duration_);
}

// The reverse fades to 0, not to the opacity held before the fade in: a node that went from 100 to
// 255 ends at 0.
FadeTo* FadeIn::reverse() const {
    return FadeOut::create(duration_);
}

FadeOut* FadeOut::create(float duration) {
    auto* a = new FadeOut();
    return finishCreate(a, a->initWithDuration(duration, 0));
}

FadeOut* FadeOut::clone() const {
    return FadeOut::create(duration_);
}

FadeTo* FadeOut::reverse() const {
    return FadeIn::create(duration_);
}

// --- tints

TintTo* TintTo::create(float duration, uint8_t r, uint8_t g, uint8_t b) {
    return create(duration, Color3B(r, g, b));
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    auto* a = new TintTo();
    return finishCreate(a, a->initWithDuration(duration, color));
}

bool TintTo::initWithDuration(float duration, const Color3B& color) {
    ActionInterval::initWithDuration(duration);
    to_ = color;
    return true;
}

TintTo* TintTo::clone() const {
    return TintTo::create(duration_, to_);
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

// Each channel is blended on its own from the captured color, so rounding does not build up from
// frame to frame.
void TintTo::update(float t) {
    if (target_) {
        target_->setColor(Color3B(lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t),
                                  lerpByte(from_.b, to_.b, t)));
    }
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    auto* a = new TintBy();
    return finishCreate(a, a->initWithDuration(duration, dr, dg, db));
}

bool TintBy::initWithDuration(float duration, int16_t dr, int16_t dg, int16_t db) {
    ActionInterval::initWithDuration(duration);
    dr_ = dr;
    dg_ = dg;
    db_ = db;
    return true;
}

TintBy* TintBy::clone() const {
    return TintBy::create(duration_, dr_, dg_, db_);
}

// Negating an int16_t yields an int, hence the casts. Clamping is not undone: red 200 plus 100
// stops at 255, and the reverse then takes it to 155.
TintBy* TintBy::reverse() const {
    return TintBy::create(duration_, static_cast<int16_t>(-dr_), static_cast<int16_t>(-dg_),
                          static_cast<int16_t>(-db_));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    from_ = target->getColor();
}

void TintBy::update(float t) {
    if (!target_) {
        return;
    }
    // Works on the signed delta in float and clamps only at the end, so negative deltas and sums
    // past 255 stay in range. From 200 with delta 100, t = 0.25 gives 225 and t = 1 gives 255.
    auto channel = [t](uint8_t from, int16_t delta) {
        long v = std::lround(static_cast<float>(from) + static_cast<float>(delta) * t);
        return static_cast<uint8_t>(std::clamp(v, 0L, 255L));
    };
    target_->setColor(Color3B(channel(from_.r, dr_), channel(from_.g, dg_), channel(from_.b, db_)));
}

// --- DelayTime

DelayTime* DelayTime::create(float duration) {
    auto* a = new DelayTime();
    return finishCreate(a, a->initWithDuration(duration));
}

DelayTime* DelayTime::clone() const {
    return DelayTime::create(duration_);
}

// A wait is the same in both directions, so the reverse is an equal delay.
DelayTime* DelayTime::reverse() const {
    return DelayTime::create(duration_);
}

// --- Bezier

BezierBy* BezierBy::create(float duration, const BezierConfig& config) {
    auto* a = new BezierBy();
    return finishCreate(a, a->initWithDuration(duration, config));
}

bool BezierBy::initWithDuration(float duration, const BezierConfig& config) {
    ActionInterval::initWithDuration(duration);
    config_ = config;
    return true;
}

BezierBy* BezierBy::clone() const {
    return BezierBy::create(duration_, config_);
}

BezierBy* BezierBy::reverse() const {
    // The same curve walked backwards, expressed relative to its end.
    BezierConfig r;
    // The control points swap places, and all points are measured from the old end. On one axis,
    // end 100 with controls 20 and 70 becomes end -100 with controls -30 and -80.
    r.endPosition = -config_.endPosition;
    r.controlPoint_1 = config_.controlPoint_2 - config_.endPosition;
    r.controlPoint_2 = config_.controlPoint_1 - config_.endPosition;
    return BezierBy::create(duration_, r);
}

void BezierBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void BezierBy::update(float t) {
    if (!target_) {
        return;
    }
    // The first point is 0 because the curve is an offset from the start; placeOnPath adds the
    // start position.
    float x = cubicBezier(0.f, config_.controlPoint_1.x, config_.controlPoint_2.x,
                          config_.endPosition.x, t);
    float y = cubicBezier(0.f, config_.controlPoint_1.y, config_.controlPoint_2.y,
                          config_.endPosition.y, t);
    placeOnPath(target_, start_, previous_, Vec2(x, y));
}

BezierTo* BezierTo::create(float duration, const BezierConfig& config) {
    auto* a = new BezierTo();
    return finishCreate(a, a->initWithDuration(duration, config));
}

bool BezierTo::initWithDuration(float duration, const BezierConfig& config) {
    BezierBy::initWithDuration(duration, config);
    // Keeps the points as given, since startWithTarget overwrites config_. Cloning and starting
    // again both depend on this copy.
    absolute_ = config;
    return true;
}

BezierTo* BezierTo::clone() const {
    return BezierTo::create(duration_, absolute_);
}

void BezierTo::startWithTarget(Node* target) {
    BezierBy::startWithTarget(target);
    Vec2 p = target->getPosition();
    // Recomputed from absolute_ at every start, so a second run from another position still aims
    // at the same points.
    config_.endPosition = absolute_.endPosition - p;
    config_.controlPoint_1 = absolute_.controlPoint_1 - p;
    config_.controlPoint_2 = absolute_.controlPoint_2 - p;
}

// --- Jump

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, int jumps) {
    auto* a = new JumpBy();
    return finishCreate(a, a->initWithDuration(duration, delta, height, jumps));
}

bool JumpBy::initWithDuration(float duration, const Vec2& delta, float height, int jumps) {
    // At least one hop is required. The check comes before any field is set, and create() hands
    // the false result to finishCreate.
    if (jumps < 1) {
        return false;
    }
    ActionInterval::initWithDuration(duration);
    delta_ = delta;
    height_ = height;
    jumps_ = jumps;
    return true;
}

JumpBy* JumpBy::clone() const {
    return JumpBy::create(duration_, delta_, height_, jumps_);
}

// Only the travel is negated; the height keeps its sign, so the hops still arc the same way.
JumpBy* JumpBy::reverse() const {
    return JumpBy::create(duration_, -delta_, height_, jumps_);
}

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    start_ = previous_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) {
        return;
    }
    // Progress within the current hop: with 2 jumps, t = 0.625 gives 1.25 hops and so frac = 0.25.
    float frac = std::fmod(t * static_cast<float>(jumps_), 1.f);
    // 4 * frac * (1 - frac) is 0 at both ends of a hop and 1 in the middle. At frac = 0.25 it is
    // 0.75, so a height of 40 adds 30 to the straight-line part. From t = 1 on, y is fixed at
    // delta_.y, since a larger t would begin another hop.
    float y = t >= 1.f ? delta_.y : height_ * 4.f * frac * (1.f - frac) + delta_.y * t;
    placeOnPath(target_, start_, previous_, Vec2(delta_.x * t, y));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps) {
    auto* a = new JumpTo();
    return finishCreate(a, a->initWithDuration(duration, position, height, jumps));
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps) {
    // The zero vector only fills the place of delta_, which cannot be known until startWithTarget
    // sees the node's position.
    if (!JumpBy::initWithDuration(duration, Vec2(), height, jumps)) {
        return false;
    }
    end_ = position;
    return true;
}

JumpTo* JumpTo::clone() const {
    return JumpTo::create(duration_, end_, height_, jumps_);
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    // The offset is taken from the position at start, after the base has captured it, and
    // JumpBy::update then uses it unchanged.
    delta_ = end_ - target->getPosition();
}

// --- Blink

Blink* Blink::create(float duration, int times) {
    auto* a = new Blink();
    return finishCreate(a, a->initWithDuration(duration, times));
}

bool Blink::initWithDuration(float duration, int times) {
    if (times < 1) {
        return false;
    }
    ActionInterval::initWithDuration(duration);
    times_ = times;
    return true;
}

Blink* Blink::clone() const {
    return Blink::create(duration_, times_);
}

Blink* Blink::reverse() const {
    return Blink::create(duration_, times_);
}

void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    originalVisible_ = target->isVisible();
}

// Restores visibility before the base stop runs, so a blink stopped in a hidden half does not
// leave a visible node hidden.
void Blink::stop() {
    if (target_) {
        target_->setVisible(originalVisible_);
    }
    ActionInterval::stop();
}

void Blink::update(float t) {
    if (!target_) {
        return;
    }
    // Needed because the remainder below would be about 0 at t = 1, which counts as the hidden
    // half.
    if (t >= 1.f) {
        target_->setVisible(originalVisible_);
        return;
    }
    // One slice is one blink. With times_ = 2 a slice is 0.5: t = 0.3 leaves 0.3, above 0.25, so
    // the node shows; t = 0.6 leaves about 0.1, so it is hidden. The second half shows the node
    // even if it was hidden at the start.
    float slice = 1.f / static_cast<float>(times_);
    float m = std::fmod(t, slice);
    target_->setVisible(m > slice / 2.f);
}

}  // namespace engine
