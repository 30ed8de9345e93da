#pragma once
// The play mode the child chose on music select (kept across restarts) and
// the number of players of the coming game (kept for this run only). Screens
// that change with the mode observe it.

#include "engine/base/ref.h"
#include "util/ObserverManager.h"

namespace music_select {

class MusicSelectStatus : public engine::Ref {
public:
    enum NOTIFICATION_TYPE { NOTIFICATION_CHANGE_GAME_TYPE = 0 };
    using Callback = int (engine::Ref::*)(MusicSelectStatus*, NOTIFICATION_TYPE);

    // -1: not chosen yet (the very first visit).
    static constexpr int GAME_TYPE_NONE = -1;

    static MusicSelectStatus* getInstance();
    // Forgets the process-wide status (tests call this between cases).
    static void reset();

    int getGameType() const { return gameType_; }
    // Stores, flushes and notifies only when the type changes. Values other
    // than 0 and 1 are refused.
    void setGameType(int type);
    int getPlayerType() const { return playerType_; }
    // 0 one player, 1 two players; other values are refused.
    void setPlayerType(int type);

    void addObserver(engine::Ref* target, Callback callback) {
        observers_.addObserver(target, callback);
    }
    void deleteObserver(engine::Ref* target) { observers_.deleteObserver(target); }

private:
    MusicSelectStatus();

    int gameType_ = GAME_TYPE_NONE;
    int playerType_ = 0;
    util::ObserverManager<MusicSelectStatus, Callback, NOTIFICATION_TYPE> observers_;
};

}  // namespace music_select
