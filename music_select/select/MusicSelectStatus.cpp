/*
 * Holds one lazily created status object for the whole process. The game type is read from the
 * user store on construction and written back on change, while the player type lives in memory
 * only.
 */
#include "music_select/select/MusicSelectStatus.h"

#include "engine/platform/user_default.h"

namespace music_select {

namespace {

const char* const kGameTypeKey = "kUD_GAME_TYPE";

MusicSelectStatus*& instance() {
    static MusicSelectStatus* status = nullptr;
    return status;
}

}  // namespace

MusicSelectStatus* MusicSelectStatus::getInstance() {
    if (!instance()) {
        instance() = new MusicSelectStatus();
    }
    return instance();
}

void MusicSelectStatus::reset() {
    if (MusicSelectStatus* s = instance()) {
        // The pointer is cleared before the release, so a getInstance call made during destruction
        // creates a new status instead of returning the dying one.
        instance() = nullptr;
        s->release();
    }
}

MusicSelectStatus::MusicSelectStatus() {
    int stored = engine::UserDefault::getInstance()->getIntegerForKey(kGameTypeKey, GAME_TYPE_NONE);
    // A hand-edited or damaged store must not leave an unknown mode behind.
    gameType_ = (stored == 0 || stored == 1) ? stored : GAME_TYPE_NONE;
}

void MusicSelectStatus::setGameType(int type) {
    if ((type != 0 && type != 1) || type == gameType_) {
        return;
    }
    gameType_ = type;
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(kGameTypeKey, type);
    store->flush();
    // Observers are called last, when both the field and the store already hold the new type.
    observers_.callObserver(this, NOTIFICATION_CHANGE_GAME_TYPE);
}

void MusicSelectStatus::setPlayerType(int type) {
    if (type == 0 || type == 1) {
        playerType_ = type;
    }
}

}  // namespace music_select
