#pragma once
// The one step an animated screen waits to take next: it runs when its timer
// ends or when the child taps to hurry the screen on, whichever comes first,
// and only once. The owner is the node whose actions carry the timer.

#include "engine/actions/actions.h"

namespace util {

template <class Owner>
class PendingStep {
public:
    using Step = void (Owner::*)();

    // actionTag names the timer among the owner's actions.
    explicit PendingStep(int actionTag) : actionTag_(actionTag) {}

    // Replaces whatever was pending; with autoRun the step also runs by
    // itself after delay seconds.
    void set(Owner* owner, Step step, bool autoRun, float delay) {
        step_ = step;
        pending_ = true;
        owner->stopActionByTag(actionTag_);
        if (autoRun) {
            engine::Action* timer =
                engine::Sequence::create(engine::DelayTime::create(delay),
                                         engine::CallFunc::create([this, owner] { run(owner); }));
            timer->setTag(actionTag_);
            owner->runAction(timer);
        }
    }

    // Runs the pending step now; false when nothing is pending.
    bool run(Owner* owner) {
        if (!pending_) {
            return false;
        }
        pending_ = false;
        owner->stopActionByTag(actionTag_);
        Step step = step_;
        step_ = nullptr;
        if (step) {
            (owner->*step)();
        }
        return true;
    }

    // Nothing is pending any more, and the timer is stopped.
    void clear(Owner* owner) {
        pending_ = false;
        step_ = nullptr;
        owner->stopActionByTag(actionTag_);
    }

    bool isPending() const { return pending_; }
    Step get() const { return step_; }

private:
    int actionTag_;
    Step step_ = nullptr;
    bool pending_ = false;
};

}  // namespace util
