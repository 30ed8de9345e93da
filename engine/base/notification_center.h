#pragma once
// Process-wide named notifications on the main thread. Observers register a
// callback under a name, optionally only for one sender object; posting calls
// every matching observer in registration order. Observers may add or remove
// observers (themselves included) from inside a callback: a removed observer
// is not called again, one added during a post hears from the next post on.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Ref;

// Posted by Application when the app goes to or comes back from the background.
inline constexpr const char* EVENT_COME_TO_BACKGROUND = "event_come_to_background";
inline constexpr const char* EVENT_COME_TO_FOREGROUND = "event_come_to_foreground";

class NotificationCenter {
public:
    using Callback = std::function<void(Ref* object)>;

    static NotificationCenter* getInstance();

    // One registration per (target, name): a second one for the same pair is
    // ignored. With a non-null filter only posts of that object are heard.
    void addObserver(const void* target, Callback callback, const std::string& name,
                     Ref* objectFilter = nullptr);
    template <typename T>
    void addObserver(T* target, void (T::*method)(Ref*), const std::string& name,
                     Ref* objectFilter = nullptr) {
        addObserver(
            static_cast<const void*>(target), [target, method](Ref* o) { (target->*method)(o); },
            name, objectFilter);
    }
    void removeObserver(const void* target, const std::string& name);
    // Returns how many registrations were removed.
    int removeAllObservers(const void* target);
    bool hasObserver(const void* target, const std::string& name) const;

    void postNotification(const std::string& name, Ref* object = nullptr);

    // Drops every observer (tests start from an empty centre).
    void reset();

private:
    NotificationCenter() = default;
    struct Observer {
        const void* target;
        Callback callback;
        std::string name;
        Ref* filter;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Observer>> observers_;
};

}  // namespace engine
