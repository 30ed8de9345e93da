#include "engine/actions/action_composite.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/actions/action_interval.h"
#include "engine/base/log.h"

namespace engine {

namespace {

// Partner for a one-action sequence: takes no time and does nothing.
class NoOpInstant : public ActionInstant {
public:
    static NoOpInstant* create() { return finishCreate(new NoOpInstant(), true); }
    NoOpInstant* clone() const override { return create(); }
    NoOpInstant* reverse() const override { return create(); }
    void update(float) override {}
};

// An endless action has no duration to fit into a composite; inside one it
// would never run. Refuse it loudly instead.
bool endless(const Action* a, const char* composite) {
    if (dynamic_cast<const RepeatForever*>(a)) {
        log("%s: a RepeatForever cannot be part of it; run it on its own", composite);
        return true;
    }
    return false;
}

// Sequence and Spawn of a list: pairs nested from the left; a single action
// pairs with a no-op. Null for an empty list or one holding a null.
template <typename T>
T* chainPairs(const std::vector<FiniteTimeAction*>& actions) {
    if (actions.empty() || std::find(actions.begin(), actions.end(), nullptr) != actions.end()) {
        return nullptr;
    }
    if (actions.size() == 1) {
        return T::createWithTwoActions(actions[0], NoOpInstant::create());
    }
    T* chain = T::createWithTwoActions(actions[0], actions[1]);
    for (size_t i = 2; i < actions.size() && chain; ++i) {
        chain = T::createWithTwoActions(chain, actions[i]);
    }
    return chain;
}

void releaseIf(Action* a) {
    if (a) {
        a->release();
    }
}

}  // namespace

// --- Sequence

Sequence* Sequence::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    auto* s = new Sequence();
    return finishCreate(s, s->initWithTwoActions(one, two));
}

std::vector<FiniteTimeAction*> detail::listUntilNull(std::vector<FiniteTimeAction*> v) {
    auto end = std::find(v.begin(), v.end(), nullptr);
    v.erase(end, v.end());
    return v;
}

Sequence* Sequence::create(const std::vector<FiniteTimeAction*>& actions) {
    return chainPairs<Sequence>(actions);
}

Sequence::~Sequence() {
    releaseIf(actions_[0]);
    releaseIf(actions_[1]);
}

bool Sequence::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two || endless(one, "Sequence") || endless(two, "Sequence")) {
        return false;
    }
    ActionInterval::initWithDuration(one->getDuration() + two->getDuration());
    one->retain();
    two->retain();
    actions_[0] = one;
    actions_[1] = two;
    return true;
}

Sequence* Sequence::clone() const {
    return createWithTwoActions(actions_[0]->clone(), actions_[1]->clone());
}

Sequence* Sequence::reverse() const {
    FiniteTimeAction* r1 = actions_[1]->reverse();
    FiniteTimeAction* r0 = actions_[0]->reverse();
    if (!r0 || !r1) {
        return nullptr;
    }
    return createWithTwoActions(r1, r0);
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    float total = actions_[0]->getDuration() + actions_[1]->getDuration();
    split_ = total > 0.f ? actions_[0]->getDuration() / total : 0.f;
    last_ = -1;
    finished_[0] = finished_[1] = false;
}

void Sequence::stop() {
    // The child in last_ is the one started and not yet stopped.
    if (last_ >= 0) {
        actions_[last_]->stop();
    }
    last_ = -1;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    int found;
    float local;
    if (t < split_) {
        found = 0;
        local = split_ > 0.f ? t / split_ : 1.f;
    } else {
        found = 1;
        local = split_ >= 1.f ? 1.f : (t - split_) / (1.f - split_);
    }
    local = std::clamp(local, 0.f, 1.f);

    if (found == 1) {
        if (last_ == -1) {
            // The first child was skipped over within one frame: it still
            // starts and ends, so its instant effects happen.
            actions_[0]->startWithTarget(target_);
            actions_[0]->update(1.f);
            actions_[0]->stop();
            finished_[0] = true;
        } else if (last_ == 0) {
            if (!finished_[0]) {
                actions_[0]->update(1.f);
                finished_[0] = true;
            }
            actions_[0]->stop();
        }
    } else if (last_ == 1) {
        // Time went backwards (a reversed drive): undo the second child.
        actions_[1]->update(0.f);
        actions_[1]->stop();
    }

    if (found == last_ && finished_[found]) {
        return;  // already at its end; an instant must not fire again
    }
    if (found != last_) {
        actions_[found]->startWithTarget(target_);
        finished_[found] = false;
    }
    last_ = found;
    actions_[found]->update(local);
    if (local >= 1.f) {
        finished_[found] = true;
    }
}

// --- Spawn

Spawn* Spawn::createWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    auto* s = new Spawn();
    return finishCreate(s, s->initWithTwoActions(one, two));
}

Spawn* Spawn::create(const std::vector<FiniteTimeAction*>& actions) {
    return chainPairs<Spawn>(actions);
}

Spawn::~Spawn() {
    releaseIf(one_);
    releaseIf(two_);
}

bool Spawn::initWithTwoActions(FiniteTimeAction* one, FiniteTimeAction* two) {
    if (!one || !two || endless(one, "Spawn") || endless(two, "Spawn")) {
        return false;
    }
    float d1 = one->getDuration();
    float d2 = two->getDuration();
    ActionInterval::initWithDuration(std::max(d1, d2));
    // The shorter one waits out the rest, so each child sees its own 0..1
    // and an instant child fires only once.
    if (d1 > d2) {
        two = Sequence::createWithTwoActions(two, DelayTime::create(d1 - d2));
    } else if (d2 > d1) {
        one = Sequence::createWithTwoActions(one, DelayTime::create(d2 - d1));
    }
    one->retain();
    two->retain();
    one_ = one;
    two_ = two;
    return true;
}

Spawn* Spawn::clone() const {
    return createWithTwoActions(one_->clone(), two_->clone());
}

Spawn* Spawn::reverse() const {
    FiniteTimeAction* r1 = one_->reverse();
    FiniteTimeAction* r2 = two_->reverse();
    if (!r1 || !r2) {
        return nullptr;
    }
    return createWithTwoActions(r1, r2);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    one_->startWithTarget(target);
    two_->startWithTarget(target);
}

void Spawn::stop() {
    one_->stop();
    two_->stop();
    ActionInterval::stop();
}

void Spawn::update(float t) {
    one_->update(t);
    two_->update(t);
}

// --- Repeat

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    auto* r = new Repeat();
    return finishCreate(r, r->initWithAction(action, times));
}

Repeat::~Repeat() {
    releaseIf(inner_);
}

bool Repeat::initWithAction(FiniteTimeAction* action, unsigned times) {
    if (!action || endless(action, "Repeat")) {
        return false;
    }
    ActionInterval::initWithDuration(action->getDuration() * static_cast<float>(times));
    action->retain();
    inner_ = action;
    times_ = times;
    return true;
}

Repeat* Repeat::clone() const {
    return Repeat::create(inner_->clone(), times_);
}

Repeat* Repeat::reverse() const {
    FiniteTimeAction* r = inner_->reverse();
    return r ? Repeat::create(r, times_) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    completed_ = 0;
    innerRunning_ = false;
    if (times_ > 0) {
        inner_->startWithTarget(target);
        innerRunning_ = true;
    }
}

void Repeat::stop() {
    if (innerRunning_) {
        inner_->stop();
        innerRunning_ = false;
    }
    ActionInterval::stop();
}

void Repeat::update(float t) {
    if (times_ == 0) {
        return;
    }
    float total = t * static_cast<float>(times_);
    unsigned passes = t >= 1.f ? times_ : std::min(times_, static_cast<unsigned>(total));
    // Finish every pass that ended since the last frame, each with its end
    // state, then show the running pass at its own time.
    while (completed_ < passes) {
        inner_->update(1.f);
        inner_->stop();
        innerRunning_ = false;
        ++completed_;
        if (completed_ < times_) {
            inner_->startWithTarget(target_);
            innerRunning_ = true;
        }
    }
    if (completed_ < times_) {
        inner_->update(std::clamp(total - static_cast<float>(completed_), 0.f, 1.f));
    }
}

// --- RepeatForever

RepeatForever* RepeatForever::create(ActionInterval* action) {
    auto* r = new RepeatForever();
    return finishCreate(r, r->initWithAction(action));
}

RepeatForever::~RepeatForever() {
    releaseIf(inner_);
}

bool RepeatForever::initWithAction(ActionInterval* action) {
    if (!action) {
        return false;
    }
    action->retain();
    inner_ = action;
    return true;
}

RepeatForever* RepeatForever::clone() const {
    return RepeatForever::create(inner_->clone());
}

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? RepeatForever::create(r) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    inner_->stop();
    ActionInterval::stop();
}

void RepeatForever::step(float dt) {
    inner_->step(dt);
    // A pass that ended hands its overshoot to the next one. The bound keeps
    // a very short inner action from spinning on one long frame.
    for (int guard = 0; inner_->isDone() && target_ && guard < 1000; ++guard) {
        float over = inner_->getElapsed() - inner_->getDuration();
        inner_->stop();
        inner_->startWithTarget(target_);
        if (inner_->getDuration() <= FLT_EPSILON) {
            break;  // zero-length passes run once per frame
        }
        inner_->step(0.f);
        inner_->step(std::max(over, 0.f));
    }
}

// --- Speed

Speed* Speed::create(ActionInterval* action, float speed) {
    auto* s = new Speed();
    return finishCreate(s, s->initWithAction(action, speed));
}

Speed::~Speed() {
    releaseIf(inner_);
}

bool Speed::initWithAction(ActionInterval* action, float speed) {
    if (!action) {
        return false;
    }
    action->retain();
    inner_ = action;
    speed_ = speed;
    return true;
}

Speed* Speed::clone() const {
    return Speed::create(inner_->clone(), speed_);
}

Speed* Speed::reverse() const {
    ActionInterval* r = inner_->reverse();
    return r ? Speed::create(r, speed_) : nullptr;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void Speed::stop() {
    inner_->stop();
    Action::stop();
}

void Speed::step(float dt) {
    inner_->step(dt * speed_);
}

bool Speed::isDone() const {
    return inner_->isDone();
}

}  // namespace engine
