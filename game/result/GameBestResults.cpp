/*
 * Holds one record per song and difficulty and replaces a field only when the new value beats it,
 * so stored results never fall until the map is cleared.
 */
#include "game/result/GameBestResults.h"

namespace game {

GameBestResults* GameBestResults::getInstance() {
    static GameBestResults instance;
    return &instance;
}

GameBestResults::S_BEST GameBestResults::get(int musicId, int difficulty) const {
    auto it = records_.find({musicId, difficulty});
    return it == records_.end() ? S_BEST{} : it->second;
}

bool GameBestResults::has(int musicId, int difficulty) const {
    return records_.count({musicId, difficulty}) > 0;
}

bool GameBestResults::updateGameResult(int musicId, int difficulty,
                                       GameDefine::GAME_RESULT_TYPE state, int score) {
    // The lookup inserts an empty record when none exists, so has() is true afterwards even if
    // this returns false.
    S_BEST& best = records_[{musicId, difficulty}];
    if (score <= best.playScore && state <= best.playResult) {
        return false;
    }
    // Score and state rise separately: 80 with clear, then 70 with full combo, leaves 80 with full
    // combo.
    if (score > best.playScore) {
        best.playScore = score;
    }
    if (state > best.playResult) {
        best.playResult = state;
    }
    return true;
}

bool GameBestResults::updateTapResult(int musicId, int difficulty,
                                      GameDefine::GAME_RESULT_TYPE state) {
    S_BEST& best = records_[{musicId, difficulty}];
    if (state <= best.tapResult) {
        return false;
    }
    best.tapResult = state;
    return true;
}

}  // namespace game
