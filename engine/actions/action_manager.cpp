/*
 * Keeps a list of actions for each node and steps them once per update. targets_ maps a node to
 * its list and pause flag, while order_ keeps the nodes in the order they were added. A listed
 * action holds one reference, given back when it is removed or finishes. Removal empties slots
 * instead of shifting them, and while inUpdate_ is set the cleanup waits until the end of
 * update(), because callbacks may add or remove actions during a step.
 */
#include "engine/actions/action_manager.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/scene/node.h"

namespace engine {

ActionManager::~ActionManager() {
    removeAllActions();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) {
        return;
    }
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        it = targets_.emplace(target, Entry{}).first;
        // The paused argument counts only when the node gets a new entry; later actions follow the
        // state already there.
        it->second.paused = paused;
        order_.push_back(target);
    }
    action->retain();
    it->second.actions.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    // A copy is needed because, outside update(), each removal erases from order_.
    std::vector<const Node*> order = order_;
    for (const Node* t : order) {
        removeAllActionsFromTarget(const_cast<Node*>(t));
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return;
    }
    for (Action*& a : it->second.actions) {
        if (a) {
            Action* dead = a;
            // Emptied before the release, so code run by that release no longer finds the action
            // here.
            a = nullptr;
            dead->release();
        }
    }
    // During update() the entry stays, with empty slots, because the loop there still indexes
    // order_ and the list; the final sweep drops it.
    if (!inUpdate_) {
        targets_.erase(it);
        order_.erase(std::remove(order_.begin(), order_.end(), target), order_.end());
    }
}

void ActionManager::removeAction(Action* action) {
    if (!action) {
        return;
    }
    // The original target is the key, since an action may clear its current one, as RemoveSelf
    // does.
    auto it = targets_.find(action->getOriginalTarget());
    if (it == targets_.end()) {
        return;
    }
    for (Action*& a : it->second.actions) {
        if (a == action) {
            a = nullptr;
            action->release();
            break;
        }
    }
    // The entry remains even if its list is now empty; the next update() drops it.
    if (!inUpdate_) {
        compact(it->second);
    }
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return;
    }
    for (Action*& a : it->second.actions) {
        // Only the first match is removed, so other actions with the same tag keep running.
        if (a && a->getTag() == tag) {
            Action* dead = a;
            a = nullptr;
            dead->release();
            break;
        }
    }
    if (!inUpdate_) {
        compact(it->second);
    }
}

// The result is borrowed: no reference is added for the caller.
Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return nullptr;
    }
    for (Action* a : it->second.actions) {
        if (a && a->getTag() == tag) {
            return a;
        }
    }
    return nullptr;
}

size_t ActionManager::numberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        return 0;
    }
    return static_cast<size_t>(std::count_if(it->second.actions.begin(), it->second.actions.end(),
                                             [](Action* a) { return a != nullptr; }));
}

// Without an entry this does nothing, so pausing a node that has no actions is not remembered.
void ActionManager::pauseTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) {
        it->second.paused = true;
    }
}

void ActionManager::resumeTarget(Node* target) {
    auto it = targets_.find(target);
    if (it != targets_.end()) {
        it->second.paused = false;
    }
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second.paused;
}

// Must not run while update() walks a list: turning A, empty, B into A, B would move B from index
// 2 to 1, and the loop would miss it.
void ActionManager::compact(Entry& e) {
    e.actions.erase(std::remove(e.actions.begin(), e.actions.end(), nullptr), e.actions.end());
}

void ActionManager::update(float dt) {
    inUpdate_ = true;
    // Targets added while updating are appended to order_; index loop on a
    // length fixed at the start keeps new ones for the next frame.
    size_t targetCount = order_.size();
    for (size_t ti = 0; ti < targetCount && ti < order_.size(); ++ti) {
        const Node* target = order_[ti];
        auto it = targets_.find(target);
        if (it == targets_.end() || it->second.paused) {
            continue;
        }
        // Fixed before stepping, so actions added to this node by a callback wait for the next
        // frame.
        size_t n = it->second.actions.size();
        for (size_t i = 0; i < n; ++i) {
            // Re-find every time: a callback may have erased or grown the map.
            auto cur = targets_.find(target);
            if (cur == targets_.end() || cur->second.paused) {
                break;
            }
            if (i >= cur->second.actions.size()) {
                break;
            }
            Action* a = cur->second.actions[i];
            if (!a) {
                continue;
            }
            a->retain();  // keep alive through its own step even if removed meanwhile
            a->step(dt);
            cur = targets_.find(target);
            // The slot is checked again because the step may have removed the action, in which
            // case the list's reference is already gone.
            if (cur != targets_.end() && i < cur->second.actions.size() &&
                cur->second.actions[i] == a && a->isDone()) {
                a->stop();
                cur->second.actions[i] = nullptr;
                // Gives back the list's reference; the release after this block gives back the one
                // taken for the step.
                a->release();
            }
            a->release();
        }
    }
    inUpdate_ = false;
    // Sweeps out emptied slots, then entries with no actions left, keeping order_ and targets_ in
    // agreement.
    for (auto it = order_.begin(); it != order_.end();) {
        auto e = targets_.find(*it);
        if (e == targets_.end()) {
            it = order_.erase(it);
            continue;
        }
        compact(e->second);
        if (e->second.actions.empty()) {
            targets_.erase(e);
            it = order_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
