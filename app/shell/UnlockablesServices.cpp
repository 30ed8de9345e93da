/*
 * Fills the look entries of the service record with lambdas over the manager singletons. Each
 * lambda fetches its manager when called, so a later change of selection is seen without
 * installing again. loadUnlockables is separate and reads the settings behind the pad set and
 * background entries.
 */
#include "app/shell/UnlockablesServices.h"

#include "app/services/GameServices.h"
#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/CharacterManager.h"
#include "music_select/unlockables/PanelManager.h"

using music_select::BackgroundManager;
using music_select::CharacterManager;
using music_select::GenreColorManager;
using music_select::PanelManager;

void installUnlockables(GameServices& services) {
    // Before the settings are read nothing is selected yet: the starting
    // items then.
    services.panelInGame = [] {
        const int id = PanelManager::getInstance()->getSelectedInGame();
        // A negative id means no selection: -1 gives the default panel, while 0 is a valid id and
        // passes through.
        return id < 0 ? music_select::DEFAULT_PANEL_ID : id;
    };
    services.backgroundInGame = [] {
        const int id = BackgroundManager::getInstance()->getSelectedInGame();
        return id < 0 ? music_select::DEFAULT_BACKGROUND_ID : id;
    };
    services.chooseRandomLooks = [] {
        PanelManager::getInstance()->calcRandom();
        BackgroundManager::getInstance()->calcRandom();
    };
    services.partnerCharacter = [] { return CharacterManager::getInstance()->getSelectedID(); };
    services.levelUpStage = [] { return CharacterManager::getInstance()->getPemmoIndex(); };
    services.genreColor = [](int genreId, engine::Color3B& out) {
        const GenreColorManager::S_GENRE* g = GenreColorManager::getInstance()->getGenre(genreId);
        // For an unknown genre out stays untouched, so the caller must check the result before
        // using the colour.
        if (!g) {
            return false;
        }
        out = engine::Color3B{g->r, g->g, g->b};
        return true;
    };
}

void loadUnlockables() {
    PanelManager::getInstance()->loadSetting();
    BackgroundManager::getInstance()->loadSetting();
}
