/*
 * Keeps the best results in a map keyed by song id and difficulty, filled once from the database
 * and then used to answer reads. An update is compared with the map first, then written to the
 * database, and changes the map only when that write succeeded. A failed write therefore leaves
 * the old best in place, and the same result can be offered again.
 */
#include "music_select/db/MusicDBResultStore.h"

#include <algorithm>
#include <vector>

namespace music_select {

MusicDBResultStore::MusicDBResultStore(MusicDB* db) : db_(db) {
    std::vector<ShopMusic::S_MUSIC_DATA*> musics;
    std::vector<ShopGenre::S_GENRE_DATA*> genres;
    std::vector<int> myMusics;
    std::vector<InstrumentModel::S_INSTRUMENT_DATA*> instruments;
    // A catalogue that does not hold together still has its results.
    if (db_) {
        db_->loadMusicList(musics, genres, myMusics, instruments);
    }
    for (const auto* m : musics) {
        // A difficulty gets a record only if some field shows a play: a score of 0 counts, a
        // negative one alone does not. With hi_score -1 and tap_result 2 it is recorded, and its
        // score becomes 0.
        for (int d = 0; d < ShopMusic::DIFFICULTY_COUNT; ++d) {
            const bool played =
                m->hi_score[d] >= 0 || m->game_result[d] > 0 || m->tap_result[d] > 0;
            if (played) {
                Stored& s = records_[{m->id, d}];
                s.played = true;
                s.best.playResult = m->game_result[d];
                s.best.playScore = std::max(m->hi_score[d], 0);
                s.best.tapResult = m->tap_result[d];
            }
        }
    }
    // The lists hold raw pointers that this constructor must free; records_ has copied plain
    // values and keeps no pointer into them.
    for (auto* m : musics) {
        delete m;
    }
    for (auto* g : genres) {
        delete g;
    }
    for (auto* i : instruments) {
        delete i;
    }
}

GameResultStore::S_BEST MusicDBResultStore::get(int musicId, int difficulty) const {
    auto it = records_.find({musicId, difficulty});
    return it == records_.end() ? S_BEST{} : it->second.best;
}

bool MusicDBResultStore::has(int musicId, int difficulty) const {
    auto it = records_.find({musicId, difficulty});
    return it != records_.end() && it->second.played;
}

bool MusicDBResultStore::updateGameResult(int musicId, int difficulty, int state, int score) {
    const S_BEST old = get(musicId, difficulty);
    const bool firstPlay = !has(musicId, difficulty);
    // On a first play even 0 points goes on to be stored; later, one of the two values must be
    // higher.
    if (!firstPlay && score <= old.playScore && state <= old.playResult) {
        return false;
    }
    // Result and score are kept as separate maxima. With 2 and 800 stored, a play of 1 and 900
    // leaves 2 and 900.
    const int bestState = std::max(state, old.playResult);
    const int bestScore = firstPlay ? std::max(score, 0) : std::max(score, old.playScore);
    if (!db_ || !db_->addMusic(musicId) ||
        !db_->updateGameResult(musicId, difficulty, bestState, bestScore)) {
        return false;
    }
    Stored& s = records_[{musicId, difficulty}];
    s.played = true;
    s.best.playResult = bestState;
    s.best.playScore = bestScore;
    // A first play that beats neither default of S_BEST is stored, yet returns false.
    return bestState > old.playResult || bestScore > old.playScore;
}

bool MusicDBResultStore::updateTapResult(int musicId, int difficulty, int state) {
    const S_BEST old = get(musicId, difficulty);
    if (state <= old.tapResult) {
        return false;
    }
    if (!db_ || !db_->addMusic(musicId) || !db_->updateTapResult(musicId, difficulty, state)) {
        return false;
    }
    Stored& s = records_[{musicId, difficulty}];
    s.played = true;
    s.best.tapResult = state;
    return true;
}

void MusicDBResultStore::forEach(const std::function<void(int, int, const S_BEST&)>& visit) const {
    // Visits go by ascending song id, then difficulty, the order of the map's pair key.
    for (const auto& [key, stored] : records_) {
        if (stored.played) {
            visit(key.first, key.second, stored.best);
        }
    }
}

}  // namespace music_select
