/*
 * Drives callbacks from one tick: queued main-thread functions first, then per-frame updates by
 * priority, then timers in scheduling order. While a tick runs, removals only set flags and new
 * per-frame updates wait in a pending list, so the containers being walked stay valid. The end of
 * the tick purges flagged entries and merges the pending ones. Pausing is kept per target, apart
 * from the entries, and covers both updates and timers. Only the main-thread queue is guarded by a
 * mutex; the rest belongs to the thread that calls update().
 */
#include "engine/base/scheduler.h"

#include <algorithm>
#include <cmath>

namespace engine {

Scheduler::Scheduler() = default;
Scheduler::~Scheduler() = default;

void Scheduler::scheduleUpdate(const void* target, int priority, bool paused,
                               std::function<void(float)> callback) {
    // A target has at most one per-frame update, so the new one replaces the old.
    unscheduleUpdate(target);
    UpdateEntry e{target, priority, orderCounter_++, std::move(callback)};
    // Passing false does not lift an existing pause; only resumeTarget() or an unschedule-all call
    // does that.
    if (paused) {
        paused_[target] = true;
    }
    if (inUpdate_) {
        pendingUpdates_.push_back(std::move(e));
        return;
    }
    // upper_bound places the entry after those of equal priority, which keeps scheduling order
    // among them.
    auto it = std::upper_bound(
        updates_.begin(), updates_.end(), e,
        [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
    updates_.insert(it, std::move(e));
}

void Scheduler::unscheduleUpdate(const void* target) {
    for (auto& e : updates_) {
        if (e.target == target) {
            // During a tick the flag is enough: the loop in update() skips the entry and the
            // closing purge erases it.
            e.removed = true;
        }
    }
    pendingUpdates_.erase(std::remove_if(pendingUpdates_.begin(), pendingUpdates_.end(),
                                         [&](const UpdateEntry& e) { return e.target == target; }),
                          pendingUpdates_.end());
    if (!inUpdate_) {
        purge();
    }
}

void Scheduler::schedule(const void* target, const std::string& key,
                         std::function<void(float)> callback, float interval, unsigned repeat,
                         float delay, bool paused) {
    if (paused) {
        paused_[target] = true;
    }
    Timer& t = timers_[target].timers[key];
    // Rescheduling an existing key only changes its interval, like a reset.
    t.callback = std::move(callback);
    t.interval = std::max(0.f, interval);
    t.repeat = repeat;
    t.delay = std::max(0.f, delay);
    // With a delay, the first firing waits for the delay alone and not for delay plus interval.
    t.useDelay = delay > 0.f;
    t.elapsed = 0.f;
    t.timesExecuted = 0;
    t.removed = false;
    // Inside a tick this equals the current generation, so the timer is not collected until the
    // next tick. Outside a tick, update() raises generation_ first, so the timer takes part in the
    // very next one.
    t.generation = generation_;
    // A fresh number also tells a replaced timer from the one a running tick had collected under
    // the same key.
    t.order = orderCounter_++;
}

void Scheduler::unschedule(const void* target, const std::string& key) {
    auto it = timers_.find(target);
    if (it == timers_.end()) {
        return;
    }
    auto t = it->second.timers.find(key);
    if (t == it->second.timers.end()) {
        return;
    }
    // Erasing here would invalidate the Timer reference or the iterators a running tick may hold.
    if (inUpdate_) {
        t->second.removed = true;
    } else {
        it->second.timers.erase(t);
        if (it->second.timers.empty()) {
            timers_.erase(it);
        }
    }
}

bool Scheduler::isScheduled(const void* target, const std::string& key) const {
    auto it = timers_.find(target);
    if (it == timers_.end()) {
        return false;
    }
    auto t = it->second.timers.find(key);
    return t != it->second.timers.end() && !t->second.removed;
}

void Scheduler::unscheduleAllForTarget(const void* target) {
    unscheduleUpdate(target);
    auto it = timers_.find(target);
    if (it != timers_.end()) {
        if (inUpdate_) {
            for (auto& [k, t] : it->second.timers) {
                t.removed = true;
            }
        } else {
            timers_.erase(it);
        }
    }
    // The pause goes too, so a later schedule for this address does not inherit it.
    paused_.erase(target);
}

void Scheduler::unscheduleAll() {
    for (auto& e : updates_) {
        e.removed = true;
    }
    pendingUpdates_.clear();
    for (auto& [target, tt] : timers_) {
        for (auto& [k, t] : tt.timers) {
            t.removed = true;
        }
    }
    paused_.clear();
    if (!inUpdate_) {
        purge();
    }
}

void Scheduler::pauseTarget(const void* target) {
    paused_[target] = true;
}

void Scheduler::resumeTarget(const void* target) {
    paused_.erase(target);
}

bool Scheduler::isTargetPaused(const void* target) const {
    auto it = paused_.find(target);
    return it != paused_.end() && it->second;
}

void Scheduler::performFunctionInMainThread(std::function<void()> fn) {
    std::lock_guard<std::mutex> lock(mainThreadMutex_);
    mainThreadQueue_.push_back(std::move(fn));
}

void Scheduler::drainMainThreadQueue() {
    std::vector<std::function<void()>> queue;
    {
        std::lock_guard<std::mutex> lock(mainThreadMutex_);
        // Swapping under the lock and running outside it lets a queued function queue another one
        // without deadlock; that one waits for the next drain.
        queue.swap(mainThreadQueue_);
    }
    for (auto& fn : queue) {
        fn();
    }
}

void Scheduler::update(float dt) {
    drainMainThreadQueue();
    // The queue is drained before scaling, and every callback below receives scaled time.
    dt *= timeScale_;
    inUpdate_ = true;
    ++generation_;

    // Per-frame updates. Index loop: entries are only appended to pending
    // while iterating, so the vector does not move.
    for (size_t i = 0; i < updates_.size(); ++i) {
        UpdateEntry& e = updates_[i];
        if (e.removed || isTargetPaused(e.target)) {
            continue;
        }
        auto cb = e.callback;  // the entry may be removed by its own callback
        cb(dt);
    }

    // Timers. Collect (target, key) first so that callbacks may add or remove
    // timers freely; a timer scheduled during this tick has the new generation
    // and waits for the next one.
    struct Due {
        const void* target;
        std::string key;
        uint64_t order;
    };
    std::vector<Due> due;
    for (auto& [target, tt] : timers_) {
        for (auto& [key, t] : tt.timers) {
            if (!t.removed && t.generation != generation_) {
                due.push_back({target, key, t.order});
            }
        }
    }
    // timers_ is unordered by target, so sorting on the schedule number is what makes the firing
    // order repeatable.
    std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.order < b.order; });
    for (const Due& d : due) {
        // Checked at firing time, so a pause set by an earlier callback in this tick already
        // counts. A paused timer gathers no elapsed time.
        if (isTargetPaused(d.target)) {
            continue;
        }
        auto tt = timers_.find(d.target);
        if (tt == timers_.end()) {
            continue;
        }
        auto ti = tt->second.timers.find(d.key);
        if (ti == tt->second.timers.end()) {
            continue;
        }
        Timer& t = ti->second;
        if (t.removed || t.order != d.order) {
            continue;  // removed, or replaced by a new schedule under the same key
        }
        t.elapsed += dt;
        // Negative means not due; zero is a valid firing value, as with interval 0 and a dt of 0.
        float fireWith = -1.f;
        if (t.useDelay) {
            if (t.elapsed >= t.delay) {
                fireWith = t.elapsed;
                // Time past the delay counts towards the first interval. With delay 1.0 and ticks
                // of 0.4, the third tick fires with 1.2 and leaves 0.2.
                t.elapsed -= t.delay;
                t.useDelay = false;
            }
        } else if (t.elapsed >= t.interval) {
            // The callback gets all the time gathered, not the interval. With interval 0.1 and a
            // tick of 0.25 it fires once with 0.25, and fmod(0.15, 0.1) leaves about 0.05.
            fireWith = t.elapsed;
            // Keep the overshoot so a timer whose interval does not divide
            // the frame time fires at its true average rate; one firing per
            // tick at most, so a long frame does not cause a burst.
            t.elapsed = t.interval > 0.f ? std::fmod(t.elapsed - t.interval, t.interval) : 0.f;
        }
        if (fireWith < 0.f) {
            continue;
        }
        unsigned executed = ++t.timesExecuted;
        // repeat counts extra firings: with repeat 2 the third call has executed = 3 > 2 and is
        // the last.
        bool last = t.repeat != REPEAT_FOREVER && executed > t.repeat;
        // Copied because the callback may reschedule its own key, which overwrites t.callback
        // while it would be running.
        auto cb = t.callback;
        if (last) {
            // Set before the call, so a callback that schedules the same key again clears the flag
            // and its new timer survives the purge.
            t.removed = true;
        }
        cb(fireWith);
    }

    inUpdate_ = false;
    // Must follow the clearing of inUpdate_ and the end of both loops, since this is where entries
    // are really erased.
    purge();
    for (auto& e : pendingUpdates_) {
        auto it = std::upper_bound(
            updates_.begin(), updates_.end(), e,
            [](const UpdateEntry& a, const UpdateEntry& b) { return a.priority < b.priority; });
        updates_.insert(it, std::move(e));
    }
    pendingUpdates_.clear();
}

void Scheduler::purge() {
    updates_.erase(std::remove_if(updates_.begin(), updates_.end(),
                                  [](const UpdateEntry& e) { return e.removed; }),
                   updates_.end());
    for (auto it = timers_.begin(); it != timers_.end();) {
        auto& m = it->second.timers;
        for (auto t = m.begin(); t != m.end();) {
            t = t->second.removed ? m.erase(t) : std::next(t);
        }
        // A target without timers loses its map entry as well, so timers_ does not grow with
        // targets that are gone.
        it = m.empty() ? timers_.erase(it) : std::next(it);
    }
}

}  // namespace engine
