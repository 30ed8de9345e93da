/*
 * Keeps a flat list of observers and delivers named posts to them synchronously. Each record is
 * shared between the list and the snapshot of a running post, and its removed flag carries a
 * removal from one to the other. Every path that drops a record therefore sets the flag as well as
 * erasing the entry.
 */
#include "engine/base/notification_center.h"

#include <algorithm>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    // Allocated once and never deleted, so it stays usable while other static objects are
    // destroyed at exit.
    static NotificationCenter* instance = new NotificationCenter();
    return instance;
}

void NotificationCenter::addObserver(const void* target, Callback callback, const std::string& name,
                                     Ref* objectFilter) {
    // The filter is not part of the key: a second registration with a different filter is dropped
    // too.
    if (!callback || hasObserver(target, name)) {
        return;
    }
    observers_.push_back(
        std::make_shared<Observer>(Observer{target, std::move(callback), name, objectFilter}));
}

void NotificationCenter::removeObserver(const void* target, const std::string& name) {
    auto it = std::find_if(observers_.begin(), observers_.end(),
                           [&](const auto& o) { return o->target == target && o->name == name; });
    if (it != observers_.end()) {
        (*it)->removed = true;
        observers_.erase(it);
    }
}

int NotificationCenter::removeAllObservers(const void* target) {
    int removed = 0;
    for (auto& o : observers_) {
        if (o->target == target) {
            // Flag first, erase afterwards: a post in progress still holds this record and checks
            // the flag before calling it.
            o->removed = true;
            ++removed;
        }
    }
    observers_.erase(std::remove_if(observers_.begin(), observers_.end(),
                                    [](const auto& o) { return o->removed; }),
                     observers_.end());
    return removed;
}

bool NotificationCenter::hasObserver(const void* target, const std::string& name) const {
    return std::any_of(observers_.begin(), observers_.end(),
                       [&](const auto& o) { return o->target == target && o->name == name; });
}

void NotificationCenter::postNotification(const std::string& name, Ref* object) {
    // A snapshot keeps iteration valid while callbacks change the list; the
    // shared records tell which entries were removed meanwhile.
    std::vector<std::shared_ptr<Observer>> snapshot;
    for (const auto& o : observers_) {
        // Order of observers_ is kept here, which gives delivery in registration order.
        if (o->name == name && (o->filter == nullptr || o->filter == object)) {
            snapshot.push_back(o);
        }
    }
    for (const auto& o : snapshot) {
        if (!o->removed) {
            Callback cb = o->callback;  // the observer may be replaced by its own call
            cb(object);
        }
    }
}

void NotificationCenter::reset() {
    for (auto& o : observers_) {
        o->removed = true;
    }
    observers_.clear();
}

}  // namespace engine
