#include "app/shell/InformationServices.h"

#include <functional>
#include <memory>
#include <utility>

#include "app/services/GameServices.h"
#include "music_select/information/InformationManager.h"

namespace {

using music_select::InformationManager;

// Carries the manager's notifications to one subscriber.
class NoticeRelay : public engine::Ref {
public:
    explicit NoticeRelay(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    int onInformation(InformationManager*, InformationManager::NOTIFICATION_TYPE) {
        if (onChange_) {
            onChange_();
        }
        return 0;
    }
    void stop() { onChange_ = nullptr; }

private:
    std::function<void()> onChange_;
};

}  // namespace

void installInformation(GameServices& services) {
    services.noticeBadgeCount = [] { return InformationManager::getInstance()->getBadge(); };
    services.observeNotices = [](std::function<void()> onChange) -> GameServices::Subscription {
        auto* relay = new NoticeRelay(std::move(onChange));
        InformationManager::getInstance()->addObserver(
            relay, static_cast<InformationManager::Callback>(&NoticeRelay::onInformation));
        // A handle dropped while the manager notifies leaves the relay silent
        // until the frame ends, as the manager may still call it.
        return GameServices::Subscription(relay, [](void* p) {
            auto* r = static_cast<NoticeRelay*>(p);
            r->stop();
            InformationManager::getInstance()->deleteObserver(r);
            r->autorelease();
        });
    };
}
