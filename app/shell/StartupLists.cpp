#include "app/shell/StartupLists.h"

#include <functional>
#include <utility>

#include "app/services/GameServices.h"
#include "engine/base/ref.h"
#include "music_select/information/AppLinkManager.h"
#include "music_select/information/InformationManager.h"

namespace {

using music_select::AppLinkManager;
using music_select::InformationManager;

// Listens to one manager until its first notification, then tells the chain
// and goes (the observer lists do not retain it; it keeps itself until then).
class ListWaiter : public engine::Ref {
public:
    explicit ListWaiter(std::function<void()> done) : done_(std::move(done)) {}

    int onInformation(InformationManager* manager, InformationManager::NOTIFICATION_TYPE) {
        manager->deleteObserver(this);
        finish();
        return 0;
    }
    int onAppLink(AppLinkManager* manager, AppLinkManager::NOTIFICATION_TYPE) {
        manager->deleteObserver(this);
        finish();
        return 0;
    }

private:
    void finish() {
        if (!done_) {
            return;
        }
        auto done = std::move(done_);
        done_ = nullptr;
        // Gone at the frame's end, once the notification is over.
        autorelease();
        done();
    }

    std::function<void()> done_;
};

}  // namespace

void installStartupLists(GameServices& services) {
    services.downloadInformation = [](std::function<void()> done) {
        auto* waiter = new ListWaiter(std::move(done));
        InformationManager* manager = InformationManager::getInstance();
        manager->addObserver(waiter,
                             static_cast<InformationManager::Callback>(&ListWaiter::onInformation));
        manager->downloadList();
    };
    services.downloadAppLinks = [](std::function<void()> done) {
        auto* waiter = new ListWaiter(std::move(done));
        AppLinkManager* manager = AppLinkManager::getInstance();
        manager->addObserver(waiter, static_cast<AppLinkManager::Callback>(&ListWaiter::onAppLink));
        manager->downloadList();
    };
}
