/*
 * Supplies the shared unlock, selection and download steps with what is special to backgrounds:
 * their file names and the character tied to each. That character starts as a guess from the id,
 * is replaced by the stored value or the one in a downloaded configuration, and is handed to
 * CharacterManager on selection.
 */
#include "music_select/unlockables/BackgroundManager.h"

#include <cmath>

#include "app/transition/ResorutionManager.h"
#include "engine/platform/json.h"
#include "music_select/db/MusicDB.h"
#include "music_select/unlockables/CharacterManager.h"

namespace music_select {

const int BACKGROUND_RANDOM_ID = 999;
const int INIT_BACKGROUNDS[] = {0};
const int INIT_BACKGROUNDS_COUNT = 1;
const int DEFAULT_BACKGROUND_ID = 0;

namespace {

BackgroundManager*& instance() {
    static BackgroundManager* manager = nullptr;
    return manager;
}

std::string numbered(const char* prefix, int id, const char* suffix) {
    return prefix + std::to_string(id) + suffix;
}

}  // namespace

BackgroundManager* BackgroundManager::getInstance() {
    if (!instance()) {
        instance() = new BackgroundManager();
    }
    return instance();
}

// The pointer is cleared before the release, so a getInstance call made during destruction cannot
// return the dying object.
void BackgroundManager::reset() {
    if (BackgroundManager* m = instance()) {
        instance() = nullptr;
        m->release();
    }
}

BackgroundManager::BackgroundManager()
    : UnlockableManager(SETTING_KEY, DEFAULT_BACKGROUND_ID, BACKGROUND_RANDOM_ID, DOWNLOAD_TAG) {
    // Has to run in this constructor: it calls the virtual onNewEntry, and during the base
    // constructor the override below would not be reached yet.
    addInitialEntries(INIT_BACKGROUNDS, INIT_BACKGROUNDS_COUNT);
}

void BackgroundManager::onNewEntry(S_BACKGROUND& e) {
    e.character = e.id == BACKGROUND_RANDOM_ID ? RANDOM_CHARACTER : e.id;
}

// Uses the in-game id, so with "random" selected and 4 picked it gives "BGB_4.png", not a name
// with 999.
std::string BackgroundManager::getFarFilename() const {
    return numbered("BGB_", getSelectedInGame(), ".png");
}

std::string BackgroundManager::getNearFilename() const {
    return numbered("BGF_", getSelectedInGame(), ".png");
}

std::string BackgroundManager::getConfigFileName(int id) const {
    return numbered("BG_Config_", id, ".json");
}

std::string BackgroundManager::getZipFileName(int id) const {
    return numbered("BG", id, ".zip");
}

// The tail brings its own slash, as contentUrl adds none after the directory. An empty result
// makes download refuse.
std::string BackgroundManager::getURL(int id) const {
    return contentUrl(ResorutionManager::getInstance()->directory, numbered("/BG", id, ".zip"));
}

// The far layer's picture stands for the whole set: if it exists, the background counts as
// present.
std::string BackgroundManager::getCheckFilename(int id) const {
    return numbered("BGB_", id, ".png");
}

std::string BackgroundManager::getImageFilename(int id) const {
    return numbered("BG_thumbnail_", id, ".png");
}

int BackgroundManager::parseConfigCharacter(const std::string& text) {
    picojson::value root;
    std::string error;
    if (!engine::parseJson(text, root, error) || !root.is<picojson::object>()) {
        return UNKNOWN_CHARACTER;
    }
    const picojson::object& o = root.get<picojson::object>();
    auto it = o.find("character");
    if (it == o.end() || !it->second.is<double>()) {
        return UNKNOWN_CHARACTER;
    }
    // Characters index the colour tables: anything but a known id is unknown.
    const double c = it->second.get<double>();
    // Tested before the cast, because converting a double outside the range of int is undefined. A
    // 5 passes; 2.5, -1 and the string "5" all end as UNKNOWN_CHARACTER.
    if (!std::isfinite(c) || c != std::floor(c) || c < 0 || c > MusicDB::CHARACTER_MAX) {
        return UNKNOWN_CHARACTER;
    }
    return static_cast<int>(c);
}

std::vector<int> BackgroundManager::loadSavedIds() {
    std::vector<MusicDB::S_BG> saved;
    if (!MusicDB::getInstance()->getSavedBackgrounds(saved)) {
        engine::log("BackgroundManager: the won backgrounds could not be read");
    }
    std::vector<int> ids;
    for (const MusicDB::S_BG& bg : saved) {
        // Overwrites the character guessed in onNewEntry. This must happen before loadSetting
        // selects, since onSelected passes the character on.
        addNewID(bg.id)->character = bg.character;
        ids.push_back(bg.id);
    }
    return ids;
}

// Runs after the observers of the background change were called, so they still see the previous
// character.
void BackgroundManager::onSelected(S_BACKGROUND& e) {
    CharacterManager::getInstance()->setSelect(e.character);
}

// Called before the selection and the saving, so both already use the character read here.
void BackgroundManager::onInstalled(S_BACKGROUND& e) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string config = files->getWritablePath() + getConfigFileName(e.id);
    e.character = files->isFileExist(config)
                      ? parseConfigCharacter(files->getStringFromFile(config))
                      : UNKNOWN_CHARACTER;
}

void BackgroundManager::saveToDB(const S_BACKGROUND& e) {
    if (!MusicDB::getInstance()->addBackground(e.id, e.character)) {
        // Only logged: the background stays unlocked in memory for this run.
        engine::log("BackgroundManager: background %d could not be stored", e.id);
    }
}

}  // namespace music_select
