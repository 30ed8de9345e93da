#pragma once
// The best results of the game, kept in the music database so that they
// survive a restart. Read once from the database when made; every
// improvement is written through before it is believed.

#include <map>
#include <utility>

#include "app/services/GameServices.h"
#include "music_select/db/MusicDB.h"

namespace music_select {

class MusicDBResultStore : public GameResultStore {
public:
    explicit MusicDBResultStore(MusicDB* db);

    S_BEST get(int musicId, int difficulty) const override;
    bool has(int musicId, int difficulty) const override;
    bool updateGameResult(int musicId, int difficulty, int state, int score) override;
    bool updateTapResult(int musicId, int difficulty, int state) override;
    void forEach(const std::function<void(int musicId, int difficulty, const S_BEST&)>& visit)
        const override;

private:
    struct Stored {
        S_BEST best;
        bool played = false;
    };

    MusicDB* db_;
    std::map<std::pair<int, int>, Stored> records_;
};

}  // namespace music_select
