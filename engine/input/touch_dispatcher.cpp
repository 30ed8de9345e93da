/*
 * Turns the host's finger ids and positions into Touch objects and passes them through two lists
 * of delegates ordered by priority. The handleTouches methods find or create the touches in
 * active_, stamp them with one time per call and hand them to dispatch, which offers them to the
 * targeted list and gives the rest to the standard list. While dispatch runs, locked_ is above
 * zero, so list changes go to pending_, and applyPendingChanges replays them when the outermost
 * dispatch ends.
 */
#include "engine/input/touch_dispatcher.h"

#include <algorithm>

#include "engine/base/clock.h"
#include "engine/base/ref.h"
#include "engine/input/touch.h"

namespace engine {

namespace {

// NOW is INT64_MIN and not 0, so a host may pass 0 as a real instant.
int64_t eventTime(int64_t timeMicros) {
    return timeMicros == TouchDispatcher::NOW ? systemClock().nowMicros() : timeMicros;
}

}  // namespace

TouchDispatcher::~TouchDispatcher() {
    removeAllDelegates();
    // Fingers still down are released without a cancelled callback, since the delegates are
    // already gone.
    for (auto& [id, t] : active_) {
        t->release();
    }
}

void TouchDispatcher::insert(std::vector<Handler>& list, Handler h) {
    // Before every handler of the same priority: among equals the newest is
    // asked first, so a menu added over its own layer at the same priority
    // (or a cover laid over a screen) gets the touch before what is under it.
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const Handler& o) { return o.priority >= h.priority; });
    // With priorities 0, 0, 5 in the list, a new 0 goes to index 0, a new 5 to index 2 and a new 7
    // to the end.
    list.insert(it, std::move(h));
}

void TouchDispatcher::addStandardDelegate(StandardTouchDelegate* delegate, int priority) {
    if (!delegate || isRegistered(delegate)) {
        return;
    }
    Handler h;
    // With multiple inheritance this base pointer can differ from the address of the whole object,
    // so removal and priority calls have to pass the same pointer that was registered.
    h.key = delegate;
    h.standard = delegate;
    h.priority = priority;
    h.retained = dynamic_cast<Ref*>(delegate);
    if (h.retained) {
        h.retained->retain();
    }
    if (locked_) {
        pending_.push_back({Pending::ADD, std::move(h)});
    } else {
        insert(standard_, std::move(h));
    }
}

void TouchDispatcher::addTargetedDelegate(TargetedTouchDelegate* delegate, int priority,
                                          bool swallowsTouches) {
    if (!delegate || isRegistered(delegate)) {
        return;
    }
    Handler h;
    h.key = delegate;
    h.targeted = delegate;
    h.priority = priority;
    h.swallows = swallowsTouches;
    h.retained = dynamic_cast<Ref*>(delegate);
    if (h.retained) {
        h.retained->retain();
    }
    if (locked_) {
        pending_.push_back({Pending::ADD, std::move(h)});
    } else {
        insert(targeted_, std::move(h));
    }
}

bool TouchDispatcher::isRegistered(const void* delegate) const {
    auto match = [&](const Handler& h) { return h.key == delegate && !h.removed; };
    if (std::any_of(targeted_.begin(), targeted_.end(), match) ||
        std::any_of(standard_.begin(), standard_.end(), match)) {
        // A removal queued during this dispatch counts as already done.
        for (const Pending& p : pending_) {
            if ((p.op == Pending::REMOVE && p.key == delegate) || p.op == Pending::REMOVE_ALL) {
                return false;
            }
        }
        return true;
    }
    // The delegate is not in the lists, or only as a flagged entry. A queued ADD still counts,
    // which stops a second add in the same dispatch from queueing it twice.
    for (const Pending& p : pending_) {
        if (p.op == Pending::ADD && p.handler.key == delegate) {
            return true;
        }
    }
    return false;
}

void TouchDispatcher::releaseHandler(Handler& h) {
    if (h.retained) {
        Ref* r = h.retained;
        // Cleared before the release, so a second call on the same handler, even from a destructor
        // this release runs, does nothing.
        h.retained = nullptr;
        r->release();
    }
}

void TouchDispatcher::removeDelegate(const void* delegate) {
    if (!delegate) {
        return;
    }
    if (locked_) {
        // Not called again in this dispatch; dropped when it ends.
        for (auto* list : {&targeted_, &standard_}) {
            for (Handler& h : *list) {
                if (h.key == delegate) {
                    h.removed = true;
                }
            }
        }
        // A registration queued in this same dispatch is simply undone.
        for (auto it = pending_.begin(); it != pending_.end();) {
            if (it->op == Pending::ADD && it->handler.key == delegate) {
                releaseHandler(it->handler);
                it = pending_.erase(it);
            } else {
                ++it;
            }
        }
        // Queued even if only a pending ADD was undone; doRemove then finds no match. Its place in
        // the queue matters: a later ADD of the same delegate is replayed after it and survives.
        Pending p{Pending::REMOVE, {}};
        p.key = delegate;
        pending_.push_back(std::move(p));
        return;
    }
    doRemove(delegate);
}

void TouchDispatcher::doRemove(const void* key) {
    for (auto* list : {&targeted_, &standard_}) {
        for (auto it = list->begin(); it != list->end();) {
            if (it->key == key) {
                releaseHandler(*it);
                it = list->erase(it);
            } else {
                ++it;
            }
        }
    }
}

void TouchDispatcher::removeAllDelegates() {
    if (locked_) {
        for (auto* list : {&targeted_, &standard_}) {
            for (Handler& h : *list) {
                h.removed = true;
            }
        }
        for (Pending& p : pending_) {
            if (p.op == Pending::ADD) {
                releaseHandler(p.handler);
            }
        }
        pending_.clear();
        // Stands in for everything queued so far; an ADD queued after it is replayed later and
        // stays registered.
        pending_.push_back({Pending::REMOVE_ALL, {}});
        return;
    }
    for (auto* list : {&targeted_, &standard_}) {
        for (Handler& h : *list) {
            releaseHandler(h);
        }
        list->clear();
    }
}

void TouchDispatcher::setPriority(int priority, const void* delegate) {
    if (locked_) {
        Pending p{Pending::PRIORITY, {}};
        p.key = delegate;
        p.priority = priority;
        pending_.push_back(std::move(p));
        return;
    }
    doSetPriority(delegate, priority);
}

void TouchDispatcher::doSetPriority(const void* key, int priority) {
    for (auto* list : {&targeted_, &standard_}) {
        for (auto it = list->begin(); it != list->end(); ++it) {
            if (it->key == key) {
                // The handler moves with its claims and its one reference, so touches in progress
                // go on and no retain or release is needed.
                Handler h = std::move(*it);
                list->erase(it);
                h.priority = priority;
                // insert puts it ahead of its equals, so setting an unchanged priority still
                // changes the order: A 0, B 0 becomes B, A when B is set to 0.
                insert(*list, std::move(h));
                break;
            }
        }
    }
}

void TouchDispatcher::applyPendingChanges() {
    if (locked_) {
        return;
    }
    std::vector<Pending> pending;
    // The queue is emptied before the replay, so a nested call, say from a destructor run by a
    // release, cannot apply the same change twice.
    pending.swap(pending_);
    for (Pending& p : pending) {
        switch (p.op) {
            case Pending::ADD:
                insert(p.handler.targeted ? targeted_ : standard_, std::move(p.handler));
                break;
            case Pending::REMOVE:
                doRemove(p.key);
                break;
            case Pending::PRIORITY:
                doSetPriority(p.key, p.priority);
                break;
            case Pending::REMOVE_ALL:
                for (auto* list : {&targeted_, &standard_}) {
                    for (Handler& h : *list) {
                        releaseHandler(h);
                    }
                    list->clear();
                }
                break;
        }
    }
}

void TouchDispatcher::dispatch(std::vector<Touch*>& touches, Phase phase) {
    if (!dispatchEvents_ || touches.empty()) {
        return;
    }
    ++locked_;
    // A callback may end or cancel these very touches (a nested dispatch
    // releases them); keep them alive until this dispatch is over.
    for (Touch* t : touches) {
        t->retain();
    }
    // One event on the stack serves the whole dispatch; a delegate must not keep its address.
    Event event;
    std::vector<Touch*> remaining = touches;

    // Index loops: the lists never change while locked.
    for (size_t i = 0; i < targeted_.size() && !remaining.empty(); ++i) {
        // Walks a copy, since swallowing erases from remaining. With touches 1 and 2, a handler
        // that claims and swallows 1 leaves only 2 for later handlers and the standard delegates.
        std::vector<Touch*> current = remaining;
        for (Touch* touch : current) {
            Handler& h = targeted_[i];
            if (h.removed) {
                break;
            }
            bool claimed = false;
            if (phase == Phase::BEGAN) {
                claimed = h.targeted->onTouchBegan(touch, &event);
                // The callback may have removed this delegate: then no claim is kept, but its true
                // still swallows the touch below.
                if (claimed && !targeted_[i].removed) {
                    targeted_[i].claimed.insert(touch);
                }
            } else if (targeted_[i].claimed.count(touch)) {
                // The claim is looked up afresh for each handler, so when a callback cancels the
                // touch in a nested dispatch, the targeted handlers after it get no move for it.
                claimed = true;
                if (phase == Phase::MOVED) {
                    h.targeted->onTouchMoved(touch, &event);
                } else {
                    targeted_[i].claimed.erase(touch);
                    if (phase == Phase::ENDED) {
                        h.targeted->onTouchEnded(touch, &event);
                    } else {
                        h.targeted->onTouchCancelled(touch, &event);
                    }
                }
            }
            if (claimed && targeted_[i].swallows) {
                remaining.erase(std::remove(remaining.begin(), remaining.end(), touch),
                                remaining.end());
            }
        }
    }

    // Standard delegates get one call with the whole batch and cannot claim or swallow, so those
    // called are handed the same touches.
    if (!remaining.empty()) {
        for (size_t i = 0; i < standard_.size(); ++i) {
            Handler& h = standard_[i];
            if (h.removed) {
                continue;
            }
            switch (phase) {
                case Phase::BEGAN:
                    h.standard->onTouchesBegan(remaining, &event);
                    break;
                case Phase::MOVED:
                    h.standard->onTouchesMoved(remaining, &event);
                    break;
                case Phase::ENDED:
                    h.standard->onTouchesEnded(remaining, &event);
                    break;
                case Phase::CANCELLED:
                    h.standard->onTouchesCancelled(remaining, &event);
                    break;
            }
        }
    }
    --locked_;
    for (Touch* t : touches) {
        t->release();
    }
    applyPendingChanges();
}

void TouchDispatcher::handleTouchesBegin(const std::vector<std::pair<int, Vec2>>& touches,
                                         int64_t timeMicros) {
    const int64_t at = eventTime(timeMicros);
    std::vector<Touch*> began;
    for (const auto& [id, point] : touches) {
        if (active_.count(id)) {
            continue;  // a second "down" for a finger already down is noise
        }
        Touch* t = Touch::create(id, point, at);
        // create() returns an autoreleased touch; this reference belongs to active_ and is given
        // back when the finger ends or is cancelled.
        t->retain();
        active_[id] = t;
        began.push_back(t);
    }
    dispatch(began, Phase::BEGAN);
}

void TouchDispatcher::handleTouchesMove(const std::vector<std::pair<int, Vec2>>& touches,
                                        int64_t timeMicros) {
    const int64_t at = eventTime(timeMicros);
    std::vector<Touch*> moved;
    for (const auto& [id, point] : touches) {
        auto it = active_.find(id);
        if (it == active_.end()) {
            continue;
        }
        it->second->setTouchInfo(point, at);
        moved.push_back(it->second);
    }
    dispatch(moved, Phase::MOVED);
}

void TouchDispatcher::handleTouchesEnd(const std::vector<std::pair<int, Vec2>>& touches,
                                       int64_t timeMicros) {
    const int64_t at = eventTime(timeMicros);
    std::vector<Touch*> ended;
    for (const auto& [id, point] : touches) {
        auto it = active_.find(id);
        if (it == active_.end()) {
            continue;
        }
        it->second->setTouchInfo(point, at);
        ended.push_back(it->second);
        // Leaves active_ before the callbacks, so cancelAllTouches() called from one of them does
        // not cancel a touch that is already ending. The reference passes to ended.
        active_.erase(it);
    }
    dispatch(ended, Phase::ENDED);
    // Claims are bare pointers, and dispatch can return without clearing them, for example with
    // events switched off. They go before the release, or a later Touch at the same address could
    // pass for a claimed one.
    for (Touch* t : ended) {
        for (auto* list : {&targeted_, &standard_}) {
            for (Handler& h : *list) {
                h.claimed.erase(t);
            }
        }
        t->release();
    }
}

void TouchDispatcher::handleTouchesCancel(const std::vector<std::pair<int, Vec2>>& touches,
                                          int64_t timeMicros) {
    const int64_t at = eventTime(timeMicros);
    std::vector<Touch*> cancelled;
    for (const auto& [id, point] : touches) {
        auto it = active_.find(id);
        if (it == active_.end()) {
            continue;
        }
        it->second->setTouchInfo(point, at);
        cancelled.push_back(it->second);
        active_.erase(it);
    }
    dispatch(cancelled, Phase::CANCELLED);
    for (Touch* t : cancelled) {
        for (auto* list : {&targeted_, &standard_}) {
            for (Handler& h : *list) {
                h.claimed.erase(t);
            }
        }
        t->release();
    }
}

void TouchDispatcher::cancelAllTouches() {
    // Copied first, because handleTouchesCancel erases from active_. Passing each touch its own
    // latest point leaves previous_ equal to point_, so its delta is zero.
    std::vector<std::pair<int, Vec2>> all;
    for (auto& [id, t] : active_) {
        all.emplace_back(id, t->getLocationInView());
    }
    handleTouchesCancel(all);
}

}  // namespace engine
