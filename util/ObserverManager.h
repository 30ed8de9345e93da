#pragma once
// Per-subject observer lists of (target, member function). A subject embeds
// one manager and wraps addObserver / deleteObserver / callObserver in its
// own methods, with its own NOTIFICATION_TYPE:
//
//   class Model : public engine::Ref {
//   public:
//       enum NOTIFICATION_TYPE { LOADED = 0 };
//       using Callback = int (engine::Ref::*)(Model*, NOTIFICATION_TYPE);
//       ...
//   private:
//       util::ObserverManager<Model, Callback, NOTIFICATION_TYPE> observers_;
//   };
//
// Registrations made or withdrawn while a notification is being delivered
// take effect once the outermost notification of that subject has finished.
// Targets are not retained: an observer unregisters before it is destroyed.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/base/ref.h"

namespace util {

template <class Subject, class Callback, class Notification>
class Observer {
public:
    Observer(engine::Ref* target_, Callback callback_) : target(target_), callback(callback_) {}

    engine::Ref* target;
    Callback callback;
};

template <class Subject, class Callback, class Notification>
class ObserverManager {
public:
    using ObserverType = Observer<Subject, Callback, Notification>;
    using List = std::vector<std::unique_ptr<ObserverType>>;

    ObserverManager() = default;
    ObserverManager(const ObserverManager&) = delete;
    ObserverManager& operator=(const ObserverManager&) = delete;
    virtual ~ObserverManager() { resetObserver(); }

    // Registers target once; a second registration only replaces its callback.
    void addObserver(engine::Ref* target, Callback callback) {
        if (notifyDepth_ > 0) {
            pendingAdditions_.push_back(std::make_unique<ObserverType>(target, callback));
            return;
        }
        auto it = findObserver(target);
        if (it != observers_.end()) {
            (*it)->callback = callback;
            return;
        }
        observers_.push_back(std::make_unique<ObserverType>(target, callback));
    }

    // False when the target is not registered, and while a notification runs
    // (the removal then happens after it).
    bool deleteObserver(engine::Ref* target) {
        if (notifyDepth_ > 0) {
            pendingRemovals_.push_back(target);
            return false;
        }
        auto it = findObserver(target);
        if (it == observers_.end()) {
            return false;
        }
        observers_.erase(it);
        return true;
    }

    void callObserver(Subject* subject, Notification notification) {
        ++notifyDepth_;
        // By index: resetObserver from inside a callback empties the list.
        for (size_t i = 0; i < observers_.size(); ++i) {
            ObserverType* o = observers_[i].get();
            if (o->target && o->callback) {
                (o->target->*(o->callback))(subject, notification);
            }
        }
        if (--notifyDepth_ > 0) {
            return;
        }
        List additions;
        additions.swap(pendingAdditions_);
        for (auto& a : additions) {
            addObserver(a->target, a->callback);
        }
        std::vector<engine::Ref*> removals;
        removals.swap(pendingRemovals_);
        for (engine::Ref* r : removals) {
            deleteObserver(r);
        }
    }

    void resetObserver() { observers_.clear(); }

    typename List::iterator findObserver(engine::Ref* target) {
        for (auto it = observers_.begin(); it != observers_.end(); ++it) {
            if ((*it)->target == target) {
                return it;
            }
        }
        return observers_.end();
    }

    bool isNotifying() const { return notifyDepth_ > 0; }
    const List& getObservers() const { return observers_; }

private:
    List observers_;
    int notifyDepth_ = 0;
    List pendingAdditions_;
    std::vector<engine::Ref*> pendingRemovals_;
};

}  // namespace util
