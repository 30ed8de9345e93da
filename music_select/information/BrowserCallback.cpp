/*
 * Turns addresses that an in-app page navigates to into game actions. The host asks
 * shouldOverrideUrlLoading whether an address is a command and allowNavigation whether it may load
 * as a page; requestUrlFromBrowser carries commands out. That last method checks the server first,
 * then looks for markers in a fixed order, reads the number behind each through numberAfter and
 * hands it to the sound, notice, song, panel or background manager. The object keeps no state of
 * its own, so each address is handled by itself.
 */
#include "music_select/information/BrowserCallback.h"

#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/host_bridge.h"
#include "engine/scene/scene.h"
#include "music_select/catalogue/ShopMusic.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/db/MusicDB.h"
#include "music_select/information/InformationManager.h"
#include "music_select/information/InformationUrls.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "util/BrowserLauncher.h"
#include "util/SoundManager.h"
#include "util/UrlUtil.h"

namespace music_select {

namespace {

constexpr const char* SAMPLE = "#sample";
constexpr const char* BADGE = "#badge=";
constexpr const char* SE = "#se=";
constexpr const char* MUSIC_ID = "music_id=";
constexpr const char* PANEL_ADD_ID = "panel_add_id=";
constexpr const char* BACKGROUND_ADD_ID = "background_add_id=";

bool contains(const std::string& u, const char* marker) {
    return u.find(marker) != std::string::npos;
}

// The number right after the first occurrence of marker.
bool numberAfter(const std::string& u, const char* marker, long high, long& out) {
    // Reading stops at the first character that is not a digit, so "#badge=12&x" gives 12 and
    // "#badge=" gives 0. "#badge=1000" is over MAX_BADGE: the result is false and out keeps its
    // old value.
    size_t at = u.find(marker);
    if (at == std::string::npos) {
        return false;
    }
    size_t pos = at + std::char_traits<char>::length(marker);
    if (!InformationUrls::readNumber(u, pos, 0, high, out)) {
        engine::log("BrowserCallback: the number after %s is out of range; ignored", marker);
        return false;
    }
    return true;
}

// An id the shop does not know does nothing. A song already in the child's list is not added
// twice, but its preinstall state and its download are still requested, so a page can ask for the
// same song again.
void addAndDownloadMusic(long id) {
    ShopMusicsManager* shop = ShopMusicsManager::getInstance();
    if (ShopMusic* music = shop->getMusic(static_cast<int>(id))) {
        if (!shop->isMyMusic(static_cast<int>(id))) {
            // The shop's list and the database are changed together; adding to one alone would
            // leave them telling different lists.
            shop->pushFrontMyMusic(static_cast<int>(id));
            MusicDB::getInstance()->addMyMusic(static_cast<int>(id));
        }
        MusicDB::getInstance()->updatePreinstallState(static_cast<int>(id), false, false);
        music->downloadMusicData(true);
    }
}

}  // namespace

BrowserCallback* BrowserCallback::sharedObject() {
    static BrowserCallback* instance = new BrowserCallback();
    return instance;
}

bool BrowserCallback::requestUrlFromBrowser(const std::string& u) {
    if (!InformationUrls::isServerAddress(u)) {
        engine::log("BrowserCallback: an address off the game's servers; no command taken");
        return false;
    }
    util::SoundManager* sound = util::SoundManager::getInstance();
    // A preview ends the handling here, even when the part before the marker is refused, so other
    // markers in the same address are not looked at.
    size_t sample = u.find(SAMPLE);
    if (sample != std::string::npos) {
        std::string address = u.substr(0, sample);
        // The preview is fetched by the game itself: only from its own servers.
        if (InformationUrls::isServerAddress(address)) {
            sound->playSampleServerBgm(address, false);
        }
        return true;
    }
    // Reached by each server address without "#sample", so a running preview stops even when the
    // address carries no command.
    sound->stopSampleServerBgm();

    // Shared by the commands below. It is used only after numberAfter has returned true, so a
    // number left from an earlier marker is never taken for a later one.
    long n = 0;
    if (contains(u, BADGE)) {
        if (numberAfter(u, BADGE, MAX_BADGE, n)) {
            InformationManager::getInstance()->updateBadgeCount(static_cast<int>(n));
        }
        return true;
    }
    // An effect does not end the handling: the address may also name a song, panel or background.
    // It only makes the final result true, even when its number was refused.
    const bool se = contains(u, SE);
    if (se && numberAfter(u, SE, MAX_SE, n)) {
        sound->playSE("se" + std::to_string(n) + ".mp3");
    }
    if (contains(u, MUSIC_ID)) {
        if (numberAfter(u, MUSIC_ID, MAX_ITEM_ID, n)) {
            addAndDownloadMusic(n);
        }
        // The list is shown and the browser closed even when the number was refused. A running
        // scene that is not a BrowserScrollRestorer, or no scene, gives null from the cast and is
        // passed over.
        engine::Scene* running = engine::Director::getInstance()->getRunningScene();
        if (auto* restorer = dynamic_cast<BrowserScrollRestorer*>(running)) {
            restorer->restoreScrollView();
        }
        util::BrowserLauncher::getInstance()->closeWebView();
    }
    // The song command falls through to here, so one address can add a song and a panel. A song
    // alone returns false at the end unless an effect came with it.
    if (contains(u, PANEL_ADD_ID)) {
        if (numberAfter(u, PANEL_ADD_ID, MAX_ITEM_ID, n)) {
            PanelManager::getInstance()->download(static_cast<int>(n));
        }
        util::BrowserLauncher::getInstance()->closeWebView();
        return true;
    }
    if (contains(u, BACKGROUND_ADD_ID)) {
        if (numberAfter(u, BACKGROUND_ADD_ID, MAX_ITEM_ID, n)) {
            BackgroundManager::getInstance()->download(static_cast<int>(n));
        }
        util::BrowserLauncher::getInstance()->closeWebView();
        return true;
    }
    return se;
}

// Only sorts addresses; the server check comes in requestUrlFromBrowser. "#sample" counts here
// only as the very end of the address, the other markers count anywhere.
bool BrowserCallback::shouldOverrideUrlLoading(const std::string& u) {
    size_t sample = u.find(SAMPLE);
    if (sample != std::string::npos &&
        sample + std::char_traits<char>::length(SAMPLE) == u.size()) {
        return true;
    }
    return contains(u, BADGE) || contains(u, SE) || contains(u, MUSIC_ID) ||
           contains(u, PANEL_ADD_ID) || contains(u, BACKGROUND_ADD_ID);
}

bool BrowserCallback::allowNavigation(const std::string& url) {
    // The blank page a browser starts on loads nothing from anywhere.
    return url == "about:blank" || InformationUrls::isServerAddress(url);
}

// Silences the preview before the launcher's observers hear of the closing, so whatever they start
// does not play over it.
void BrowserCallback::resumePlayScene() {
    util::SoundManager::getInstance()->stopSampleServerBgm();
    util::BrowserLauncher::getInstance()->callObserver(util::BrowserLauncher::NOTIFICATION_CLOSED);
}

// The handlers capture nothing and fetch the shared object when called, so they hold no pointer
// that could go stale and can be registered before the object exists.
void BrowserCallback::installEntryPoints() {
    engine::NativeEntryPoints* native = engine::NativeEntryPoints::getInstance();
    native->setRequestUrlHandler(
        [](const std::string& url) { return sharedObject()->requestUrlFromBrowser(url); });
    native->setShouldOverrideUrlLoadingHandler(
        [](const std::string& url) { return sharedObject()->shouldOverrideUrlLoading(url); });
    native->setAllowNavigationHandler(
        [](const std::string& url) { return sharedObject()->allowNavigation(url); });
}

}  // namespace music_select
