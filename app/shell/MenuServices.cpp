#include "app/shell/MenuServices.h"

#include <functional>
#include <memory>
#include <utility>

#include "app/menu/MenuLayer.h"
#include "app/services/GameServices.h"
#include "music_select/select/MusicSelectStatus.h"

namespace {

using music_select::MusicSelectStatus;

// Carries the status's notifications to one subscriber.
class GameTypeRelay : public engine::Ref {
public:
    explicit GameTypeRelay(std::function<void()> onChange) : onChange_(std::move(onChange)) {}
    int onStatus(MusicSelectStatus*, MusicSelectStatus::NOTIFICATION_TYPE notification) {
        if (onChange_ && notification == MusicSelectStatus::NOTIFICATION_CHANGE_GAME_TYPE) {
            onChange_();
        }
        return 0;
    }
    void stop() { onChange_ = nullptr; }

private:
    std::function<void()> onChange_;
};

}  // namespace

void installMenu(GameServices& services) {
    services.createMenuOverlay = []() -> GameMenuOverlay* { return MenuLayer::create(); };
    services.selectedGameType = [] { return MusicSelectStatus::getInstance()->getGameType(); };
    services.observeGameType = [](std::function<void()> onChange) -> GameServices::Subscription {
        auto* relay = new GameTypeRelay(std::move(onChange));
        MusicSelectStatus::getInstance()->addObserver(
            relay, static_cast<MusicSelectStatus::Callback>(&GameTypeRelay::onStatus));
        // The status of the moment: tests may have replaced the one observed.
        // A handle dropped while the status notifies (a menu going away in a
        // mode change) leaves the relay silent until the frame ends, as the
        // status may still call it in that notification.
        return GameServices::Subscription(relay, [](void* p) {
            auto* r = static_cast<GameTypeRelay*>(p);
            r->stop();
            MusicSelectStatus::getInstance()->deleteObserver(r);
            r->autorelease();
        });
    };
}
