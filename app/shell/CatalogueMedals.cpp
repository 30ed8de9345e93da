/*
 * Feeds the results store's bests into the shared song catalogue and has that catalogue count its
 * medals. Reading a tally triggers no count, so calcGameResult must have run since the last stored
 * result. A listener on the catalogue replaces the results store when a synchronisation ends; that
 * too leaves the tallies as they were until the next recount.
 */
#include "app/shell/CatalogueMedals.h"

#include <algorithm>
#include <memory>

#include "engine/base/ref.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/db/MusicDB.h"
#include "music_select/db/MusicDBResultStore.h"

using music_select::ShopMusicsManager;

// The observer is a separate engine::Ref because CatalogueMedals itself is not one.
class CatalogueMedals::SynchroListener : public engine::Ref {
public:
    explicit SynchroListener(CatalogueMedals* owner) : owner_(owner) {}
    int onCatalogue(ShopMusicsManager*, ShopMusicsManager::NOTIFICATION_TYPE type) {
        if (type == ShopMusicsManager::NOTIFY_SYNCHRO_ENDED && owner_) {
            owner_->rereadResults();
        }
        return 0;
    }
    CatalogueMedals* owner_;
};

CatalogueMedals::CatalogueMedals(GameServices* services)
    : services_(services), listener_(new SynchroListener(this)) {
    ShopMusicsManager::getInstance()->addObserver(
        listener_, static_cast<ShopMusicsManager::Callback>(&SynchroListener::onCatalogue));
}

CatalogueMedals::~CatalogueMedals() {
    ShopMusicsManager::getInstance()->deleteObserver(listener_);
    // Cleared before the release, so a listener that something else still holds does nothing when
    // notified.
    listener_->owner_ = nullptr;
    listener_->release();
}

int CatalogueMedals::getMedalNum(int medalType) {
    return ShopMusicsManager::getInstance()->getMedalNum(medalType);
}

void CatalogueMedals::calcGameResult() {
    ShopMusicsManager* catalogue = ShopMusicsManager::getInstance();
    if (const auto& results = services_->results) {
        results->forEach([&](int musicId, int difficulty, const GameResultStore::S_BEST& best) {
            // The difficulty indexes the arrays below, so a record outside them is skipped.
            if (difficulty < 0 || difficulty >= music_select::ShopMusic::DIFFICULTY_COUNT) {
                return;
            }
            if (!catalogue->getMusic(musicId)) {
                catalogue->addDefaultMusic(musicId);
            }
            music_select::ShopMusic* music = catalogue->getMusic(musicId);
            if (!music) {
                return;
            }
            auto& d = music->data;
            // A held 3 against a stored 2 stays 3.
            d.game_result[difficulty] = std::max(d.game_result[difficulty], best.playResult);
            d.tap_result[difficulty] = std::max(d.tap_result[difficulty], best.tapResult);
            if (best.playResult > 0 || best.playScore > 0) {
                d.hi_score[difficulty] = std::max(d.hi_score[difficulty], best.playScore);
            }
        });
    }
    catalogue->calcGameResult();
}

void CatalogueMedals::rereadResults() {
    // Only the database's store can be read again; another stays as it is.
    if (dynamic_cast<music_select::MusicDBResultStore*>(services_->results.get())) {
        services_->results = std::make_shared<music_select::MusicDBResultStore>(
            music_select::MusicDB::getInstance());
    }
}
