/*
 * Connects the record's menu entries to the menu layer and the music select status. The overlay is
 * created on request, and the game type is read from the singleton at each call.
 */
#include "app/shell/MenuServices.h"

#include <functional>
#include <utility>

#include "app/menu/MenuLayer.h"
#include "app/services/GameServices.h"
#include "app/shell/NotificationRelay.h"
#include "music_select/select/MusicSelectStatus.h"

using music_select::MusicSelectStatus;

void installMenu(GameServices& services) {
    services.createMenuOverlay = []() -> GameMenuOverlay* { return MenuLayer::create(); };
    services.selectedGameType = [] { return MusicSelectStatus::getInstance()->getGameType(); };
    services.observeGameType = [](std::function<void()> onChange) {
        return subscribeToNotifications<MusicSelectStatus>(
            std::move(onChange), [](MusicSelectStatus::NOTIFICATION_TYPE n) {
                // Other notifications of the status are dropped here, so onChange runs only for a
                // game type change.
                return n == MusicSelectStatus::NOTIFICATION_CHANGE_GAME_TYPE;
            });
    };
}
