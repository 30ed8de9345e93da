#pragma once
// The charts currently in memory, by song (normally just the song being played).

#include <map>
#include <memory>

#include "game/chart/GameMusicData.h"

namespace game {

class GameMusicDataManager {
public:
    static GameMusicDataManager* getInstance();

    // Makes sure the song has an entry and, when the level's chart is not held
    // yet, loads it from its compiled file. The entry stays even when the load fails.
    void loadMusicData(int musicId, int level);
    GameMusicData* getMusicData(int musicId) const;
    // Drops that chart, and the song entry when it then holds none.
    void deleteMusicData(int musicId, int level);
    // Drops the song entry only when it holds no chart.
    void deleteMusicData(int musicId);
    // Back to the state of a fresh process (tests call this between cases).
    void reset() { musics_.clear(); }

private:
    GameMusicDataManager() = default;
    std::map<int, std::unique_ptr<GameMusicData>> musics_;
};

}  // namespace game
