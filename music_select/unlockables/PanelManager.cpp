/*
 * Supplies the shared unlock, selection and download steps with the file names and database calls
 * of the pad sets.
 */
#include "music_select/unlockables/PanelManager.h"

#include "app/transition/ResorutionManager.h"
#include "music_select/db/MusicDB.h"

namespace music_select {

const int PANEL_RONDOM_ID = 999;
const int INIT_PANELS[] = {0};
const int INIT_PANELS_COUNT = 1;
const int DEFAULT_PANEL_ID = 0;

namespace {

PanelManager*& panelManager() {
    static PanelManager* manager = nullptr;
    return manager;
}

}  // namespace

PanelManager* PanelManager::getInstance() {
    if (!panelManager()) {
        panelManager() = new PanelManager();
    }
    return panelManager();
}

void PanelManager::reset() {
    if (PanelManager* m = panelManager()) {
        // Cleared first, so that nothing can fetch the manager while it is being released.
        panelManager() = nullptr;
        m->release();
    }
}

PanelManager::PanelManager()
    : UnlockableManager(SETTING_KEY, DEFAULT_PANEL_ID, PANEL_RONDOM_ID, DOWNLOAD_TAG) {
    // Adds the random entry as well, already usable; the selection itself stays unset until
    // loadSetting or setSelect.
    addInitialEntries(INIT_PANELS, INIT_PANELS_COUNT);
}

std::string PanelManager::getZipFileName(int id) const {
    return "Panel" + std::to_string(id) + ".zip";
}

// The server's name is shorter than the local one: set 7 is fetched as "P7.zip" and saved as
// "Panel7.zip".
std::string PanelManager::getURL(int id) const {
    return contentUrl(ResorutionManager::getInstance()->directory,
                      "/P" + std::to_string(id) + ".zip");
}

std::string PanelManager::getCheckFilename(int id) const {
    return "panel_" + std::to_string(id) + "_P.plist";
}

std::vector<int> PanelManager::loadSavedIds() {
    std::vector<int> ids;
    if (!MusicDB::getInstance()->getSavedPanels(ids)) {
        // After a failed read the ids gathered so far, possibly none, are still returned.
        engine::log("PanelManager: the won pad sets could not be read");
    }
    return ids;
}

void PanelManager::onInstalled(S_PANEL& e) {
    // Marks the files as found, so the selection that follows does not look for them again.
    e.resourcesPresent = true;
}

void PanelManager::saveToDB(const S_PANEL& e) {
    if (!MusicDB::getInstance()->addPanel(e.id)) {
        // The set stays unlocked for this run even if storing fails.
        engine::log("PanelManager: pad set %d could not be stored", e.id);
    }
}

}  // namespace music_select
