#pragma once
// A notifying singleton of the screens (getInstance, addObserver with a member
// callback, deleteObserver) seen as one subscription of the service record:
// the relay calls onChange for the notifications `wanted` accepts (all when it
// is empty) until the handle is dropped.

#include <functional>
#include <utility>

#include "app/services/GameServices.h"
#include "engine/base/ref.h"

namespace shell_detail {

template <typename Subject>
class NotificationRelay : public engine::Ref {
public:
    using Notification = typename Subject::NOTIFICATION_TYPE;
    NotificationRelay(std::function<void()> onChange, std::function<bool(Notification)> wanted)
        : onChange_(std::move(onChange)), wanted_(std::move(wanted)) {}
    int onNotification(Subject*, Notification notification) {
        if (onChange_ && (!wanted_ || wanted_(notification))) {
            onChange_();
        }
        return 0;
    }
    void stop() { onChange_ = nullptr; }

private:
    std::function<void()> onChange_;
    std::function<bool(Notification)> wanted_;
};

}  // namespace shell_detail

template <typename Subject>
GameServices::Subscription subscribeToNotifications(
    std::function<void()> onChange,
    std::function<bool(typename Subject::NOTIFICATION_TYPE)> wanted = nullptr) {
    using Relay = shell_detail::NotificationRelay<Subject>;
    auto* relay = new Relay(std::move(onChange), std::move(wanted));
    Subject::getInstance()->addObserver(
        relay, static_cast<typename Subject::Callback>(&Relay::onNotification));
    // The subject of the moment: tests may have replaced the one observed. A
    // handle dropped while the subject notifies (a menu going away in a mode
    // change) leaves the relay silent until the frame ends, as the subject may
    // still call it in that notification.
    return GameServices::Subscription(relay, [](void* p) {
        auto* r = static_cast<Relay*>(p);
        r->stop();
        Subject::getInstance()->deleteObserver(r);
        r->autorelease();
    });
}
