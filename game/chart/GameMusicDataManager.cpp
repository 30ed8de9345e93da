/*
 * Caches charts by song and level in a single map owned by a process-wide instance. Loading
 * creates the song's entry first and reads the compiled file when the level is not held yet;
 * deleting drops the level, then the entry once it is out of use. Pointers from getMusicData stay
 * owned by the map and die with their entry.
 */
#include "game/chart/GameMusicDataManager.h"

namespace game {

GameMusicDataManager* GameMusicDataManager::getInstance() {
    static GameMusicDataManager* instance = new GameMusicDataManager();
    return instance;
}

void GameMusicDataManager::loadMusicData(int musicId, int level) {
    auto& entry = musics_[musicId];
    if (!entry) {
        entry = std::make_unique<GameMusicData>(musicId);
    }
    if (entry->getScore(level)) {
        return;
    }
    auto score = GameMusicDataScore::loadMusicData(musicId, level);
    if (score) {
        entry->addScore(level, score);
    }
}

GameMusicData* GameMusicDataManager::getMusicData(int musicId) const {
    // find is used because operator[] would insert an empty entry for an unknown song.
    auto it = musics_.find(musicId);
    return it == musics_.end() ? nullptr : it->second.get();
}

void GameMusicDataManager::deleteMusicData(int musicId, int level) {
    auto it = musics_.find(musicId);
    if (it == musics_.end()) {
        return;
    }
    it->second->deleteScore(level);
    if (!it->second->isUse()) {
        musics_.erase(it);
    }
}

void GameMusicDataManager::deleteMusicData(int musicId) {
    auto it = musics_.find(musicId);
    if (it != musics_.end() && !it->second->isUse()) {
        musics_.erase(it);
    }
}

}  // namespace game
