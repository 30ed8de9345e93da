/*
 * Hands Back and Menu presses to the registered delegates and keeps the list steady while
 * callbacks add, remove or dispatch again. During a dispatch, additions wait in toAdd_ and
 * removals only set a flag; applyPendingChanges settles both once the depth in locked_ is back to
 * 0.
 */
#include "engine/input/keypad_dispatcher.h"

#include <algorithm>

#include "engine/base/ref.h"

namespace engine {

KeypadDispatcher::~KeypadDispatcher() {
    removeAllDelegates();
}

void KeypadDispatcher::addDelegate(KeypadDelegate* delegate) {
    if (!delegate || isRegistered(delegate)) {
        return;
    }
    // The cast gives null for a delegate that is not a Ref; nothing here keeps that one alive, so
    // it must be removed before it dies.
    Entry e{delegate, dynamic_cast<Ref*>(delegate)};
    if (e.retained) {
        e.retained->retain();
    }
    if (locked_) {
        toAdd_.push_back(e);
    } else {
        delegates_.push_back(e);
    }
}

void KeypadDispatcher::removeDelegate(KeypadDelegate* delegate) {
    for (auto it = toAdd_.begin(); it != toAdd_.end(); ++it) {
        if (it->delegate == delegate) {
            if (it->retained) {
                it->retained->release();
            }
            toAdd_.erase(it);
            break;
        }
    }
    for (Entry& e : delegates_) {
        if (e.delegate == delegate) {
            e.removed = true;
        }
    }
    applyPendingChanges();
}

void KeypadDispatcher::removeAllDelegates() {
    for (Entry& e : toAdd_) {
        if (e.retained) {
            e.retained->release();
        }
    }
    toAdd_.clear();
    for (Entry& e : delegates_) {
        e.removed = true;
    }
    applyPendingChanges();
}

bool KeypadDispatcher::isRegistered(const KeypadDelegate* delegate) const {
    // A flagged entry no longer counts, so a delegate removed in a callback can be added again at
    // once; it then goes to the end of the order.
    auto match = [&](const Entry& e) { return e.delegate == delegate && !e.removed; };
    return std::any_of(delegates_.begin(), delegates_.end(), match) ||
           std::any_of(toAdd_.begin(), toAdd_.end(), match);
}

bool KeypadDispatcher::dispatchKeypad(KeypadKey key) {
    ++locked_;
    bool heard = false;
    for (size_t i = 0; i < delegates_.size(); ++i) {
        if (delegates_[i].removed) {
            continue;
        }
        heard = true;
        if (key == KeypadKey::BACK) {
            delegates_[i].delegate->keyBackClicked();
        } else {
            delegates_[i].delegate->keyMenuClicked();
        }
    }
    --locked_;
    // With a nested dispatch locked_ goes 1, 2, 1, 0, and this call has no effect until it reaches
    // 0.
    applyPendingChanges();
    return heard;
}

void KeypadDispatcher::applyPendingChanges() {
    if (locked_) {
        return;
    }
    // Releases wait until both lists are settled, because one of them may run a destructor that
    // calls back into this dispatcher.
    std::vector<Ref*> toRelease;
    for (auto it = delegates_.begin(); it != delegates_.end();) {
        if (it->removed) {
            if (it->retained) {
                toRelease.push_back(it->retained);
            }
            it = delegates_.erase(it);
        } else {
            ++it;
        }
    }
    for (Entry& e : toAdd_) {
        delegates_.push_back(e);
    }
    toAdd_.clear();
    for (Ref* r : toRelease) {
        r->release();
    }
}

}  // namespace engine
