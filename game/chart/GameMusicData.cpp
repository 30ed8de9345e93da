/*
 * Holds a song's charts in a map that owns them by level, and saves them one after another.
 */
#include "game/chart/GameMusicData.h"

namespace game {

GameMusicDataScore* GameMusicData::getScore(int level) const {
    auto it = scores.find(level);
    return it == scores.end() ? nullptr : it->second.get();
}

bool GameMusicData::addScore(int level, std::unique_ptr<GameMusicDataScore>& score) {
    if (!score || scores.count(level) != 0) {
        return false;
    }
    scores[level] = std::move(score);
    return true;
}

void GameMusicData::updateScore(int level, std::unique_ptr<GameMusicDataScore> score) {
    // Erasing first means a null score just removes the level. Pointers obtained from getScore for
    // this level dangle afterwards.
    scores.erase(level);
    if (score) {
        scores[level] = std::move(score);
    }
}

void GameMusicData::deleteScore(int level) {
    scores.erase(level);
}

bool GameMusicData::saveToFile(const std::string& directory) const {
    for (int level = GameDefine::GAME_DATA_LEVEL_TAP; level <= GameDefine::GAME_DATA_LEVEL_4X4;
         ++level) {
        // Stopping at level 2 does not undo the writes of levels 0 and 1.
        const GameMusicDataScore* score = getScore(level);
        if (!score || !score->saveToFile(directory)) {
            return false;
        }
    }
    return true;
}

}  // namespace game
