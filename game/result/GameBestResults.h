#pragma once
// The best result of each song and difficulty, as the catalogue record will
// hold it: the best play-mode result and score and the best tap-mode result.
// Kept in memory for the running process until the music database stores
// it; previous best, grades and medals read it. Main thread only.

#include <map>
#include <utility>

#include "game/chart/GameDefine.h"

namespace game {

class GameBestResults {
public:
    struct S_BEST {
        GameDefine::GAME_RESULT_TYPE playResult = GameDefine::GAME_RESULT_NONE;
        int playScore = 0;
        GameDefine::GAME_RESULT_TYPE tapResult = GameDefine::GAME_RESULT_NONE;
    };

    static GameBestResults* getInstance();

    // The stored best (all none / 0 when the song was never played).
    S_BEST get(int musicId, int difficulty) const;
    // True when the song and difficulty has a record.
    bool has(int musicId, int difficulty) const;
    // Keeps the better of stored and new; true when something improved.
    bool updateGameResult(int musicId, int difficulty, GameDefine::GAME_RESULT_TYPE state,
                          int score);
    bool updateTapResult(int musicId, int difficulty, GameDefine::GAME_RESULT_TYPE state);
    void clear() { records_.clear(); }

private:
    GameBestResults() = default;
    std::map<std::pair<int, int>, S_BEST> records_;
};

}  // namespace game
