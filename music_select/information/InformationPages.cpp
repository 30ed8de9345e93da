/*
 * Puts the parents' gate between a button and the page or app it leads to. The page methods differ
 * only in where the address comes from; openGuarded checks it and gives the gate an action that
 * calls the screen's opener.
 */
#include "music_select/information/InformationPages.h"

#include "engine/base/log.h"
#include "engine/scene/node.h"
#include "music_select/information/AppLinkButtonLayer.h"
#include "music_select/information/InformationManager.h"
#include "music_select/information/InformationUrls.h"
#include "music_select/information/ParentsGateLayer.h"

namespace music_select {

namespace {

// True means the address was accepted, not that the page opened, since the gate may still be
// closed unanswered. The action holds its own copies of address and opener, because it can run
// long after this call.
bool openGuarded(engine::Node* screen, const std::string& url, InformationPages::Opener open) {
    if (url.empty() || !InformationUrls::isServerAddress(url) || !open) {
        engine::log("InformationPages: not a page of the game's servers; not opened");
        return false;
    }
    ParentsGateLayer::runGuarded(screen, [url, open = std::move(open)] { open(url); });
    return true;
}

}  // namespace

bool InformationPages::openNoticePage(engine::Node* screen, Opener open) {
    return openGuarded(screen, InformationManager::getInstance()->getUrl(), std::move(open));
}

bool InformationPages::openParentsPage(engine::Node* screen, Opener open) {
    return openGuarded(screen, InformationUrls::parentsPageUrl(), std::move(open));
}

bool InformationPages::openForcedPage(engine::Node* screen, Opener open) {
    InformationManager* info = InformationManager::getInstance();
    if (!info->isForceBrowser()) {
        return false;
    }
    // Cleared before the address is checked and the gate answered, so the request is used up even
    // if nothing opens.
    info->setForceBrowser(false);
    return openGuarded(screen, info->getBrowserUrl(), std::move(open));
}

bool InformationPages::openAppLink(engine::Node* screen, AppLinkButtonLayer* button) {
    if (!button) {
        return false;
    }
    // The button may be gone by the time the gate is passed: only its choice is kept.
    ParentsGateLayer::runGuarded(
        screen, [index = button->getIndex()] { AppLinkButtonLayer::openLinkAt(index); });
    return true;
}

}  // namespace music_select
