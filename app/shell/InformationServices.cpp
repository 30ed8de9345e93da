/*
 * Fills the record's two notice entries with lambdas that look up the manager on each call, so the
 * badge is read live and observers are told to re-read it.
 */
#include "app/shell/InformationServices.h"

#include <functional>
#include <utility>

#include "app/services/GameServices.h"
#include "app/shell/NotificationRelay.h"
#include "music_select/information/InformationManager.h"

using music_select::InformationManager;

void installInformation(GameServices& services) {
    services.noticeBadgeCount = [] { return InformationManager::getInstance()->getBadge(); };
    services.observeNotices = [](std::function<void()> onChange) {
        return subscribeToNotifications<InformationManager>(std::move(onChange));
    };
}
