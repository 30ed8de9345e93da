/*
 * Keeps the state of a game that the play code shares through one instance: the chosen chart, the
 * music position in beats, the taps on each pad, and the results and points of each side.
 * resetMusicTime takes the first tempo point from the chart, and setMusicTime then turns each new
 * time into a beat. initGameScore sizes the note records and fetches the note counts, without
 * which addNoteResult gives no points. The chart is looked up from song, game type and difficulty,
 * so these have to be set before either of them.
 */
#include "game/play/GameStatus.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "engine/platform/user_default.h"
#include "game/chart/GameMusicDataManager.h"

namespace game {

using D = GameDefine;

GameStatus* GameStatus::getInstance() {
    static GameStatus* instance = new GameStatus();
    return instance;
}

void GameStatus::reset() {
    // Rebuilt in place rather than field by field, so that a field added
    // later cannot be forgotten here. Nothing points into the object's parts,
    // and the one instance is never released.
    this->~GameStatus();
    new (this) GameStatus();
}

void GameStatus::setGameType(D::GAME_TYPE type) {
    // An unchanged type returns early, which spares a write and flush of the user defaults.
    if (type == gameType_) {
        return;
    }
    gameType_ = type;
    engine::UserDefault* ud = engine::UserDefault::getInstance();
    ud->setIntegerForKey(KEY_GAME_TYPE, type);
    ud->flush();
}

void GameStatus::readStartTimeSetting() {
    const int stored =
        engine::UserDefault::getInstance()->getIntegerForKey(KEY_GAME_SETTING_START_TIME, 0);
    // A value never stored reads as 0, and one outside the range is pulled to the nearer limit, so
    // the rest of the game can rely on the range.
    startTimeSetting = std::clamp(stored, START_TIME_SETTING_MIN, START_TIME_SETTING_MAX);
}

bool GameStatus::getGenreIDstr(std::string& out) const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", genreId);
    out = buf;
    return true;
}

D::GAME_DATA_LEVEL_TYPE GameStatus::getDataLevel() const {
    // Difficulty picks a chart only in the play type; the other types all use the tap chart. In
    // the switch, a difficulty other than hard or normal falls to the 2x2 chart.
    if (gameType_ != D::GAME_TYPE_PLAY) {
        return D::GAME_DATA_LEVEL_TAP;
    }
    switch (difficulty) {
        case D::GAME_DIFFICULTY_HARD:
            return D::GAME_DATA_LEVEL_4X4;
        case D::GAME_DIFFICULTY_NORMAL:
            return D::GAME_DATA_LEVEL_3X3;
        default:
            return D::GAME_DATA_LEVEL_2X2;
    }
}

bool GameStatus::getBGMFileName(std::string& out) const {
    return D::getBGMFileName(out, musicId_);
}

bool GameStatus::getInstrumentFileName(std::string& out, int soundType, int number) const {
    return D::getInstrumentFileName(out, instrumentId, soundType, number);
}

// Looked up afresh on each call, so it follows a change of song, type or difficulty at once. Null
// when the song is unknown, and callers must test for that.
GameMusicDataScore* GameStatus::currentScore() const {
    GameMusicData* song = GameMusicDataManager::getInstance()->getMusicData(musicId_);
    return song ? song->getScore(getDataLevel()) : nullptr;
}

void GameStatus::resetMusicTime() {
    // The first tempo point is copied so that the count-in can be computed without the chart. If
    // there is no chart or it has no tempo points, the former values stay.
    if (GameMusicDataScore* score = currentScore(); score && !score->bpms.empty()) {
        const GameMusicDataBpmEvent& first = *score->bpms.front();
        firstBeatsPerSecond_ = first.beatsPerSecond;
        firstBpmTime_ = first.time;
        firstBpmBeat_ = first.beat;
    }
    musicTime_ = 0.f;
    beatFromStart_ = 0.f;
    beatFromStartPrev_ = 0.f;
    updateBeat_ = false;
    bpmIndex_ = 0;
    musicBpm_ = firstBeatsPerSecond_ * 60.0f;
    feverReached = false;
    feverCharacterShown[0] = feverCharacterShown[1] = false;
}

void GameStatus::setMusicTime(float t) {
    musicTime_ = t;
    beatFromStartPrev_ = beatFromStart_;
    if (t < firstBpmTime_) {
        // Count-in before the first tempo point: negative beats.
        musicBpm_ = firstBeatsPerSecond_ * 60.0f;
        // With a first point at 2.0 s, beat 0 and 2 beats per second, a time of 1.0 s gives beat
        // -2.
        beatFromStart_ = firstBpmBeat_ + (t - firstBpmTime_) * firstBeatsPerSecond_;
    } else if (GameMusicDataScore* score = currentScore(); score && !score->bpms.empty()) {
        const int last = static_cast<int>(score->bpms.size()) - 1;
        bpmIndex_ = std::clamp(bpmIndex_, 0, last);
        // The index only moves forward, which saves searching from the start for each new time. It
        // relies on points sorted by time and on music time that does not run back; resetMusicTime
        // returns it to 0.
        while (bpmIndex_ < last && score->bpms[static_cast<size_t>(bpmIndex_ + 1)]->time <= t) {
            ++bpmIndex_;
        }
        const GameMusicDataBpmEvent& point = *score->bpms[static_cast<size_t>(bpmIndex_)];
        musicBpm_ = point.bpm;
        beatFromStart_ = point.beat + point.beatsPerSecond * (t - point.time);
    }
    // Rounding up makes the flag rise just after a whole beat, not on it: 0.9 to 1.0 stays at 1,
    // while 1.0 to 1.1 goes from 1 to 2. A step across several beats still sets it only once.
    if (D::truncToInt(std::ceil(beatFromStart_)) > D::truncToInt(std::ceil(beatFromStartPrev_))) {
        updateBeat_ = true;
    }
}

void GameStatus::onTapClear() {
    std::fill(std::begin(tapCount_), std::end(tapCount_), 0);
    std::fill(std::begin(tapNow_), std::end(tapNow_), false);
}

void GameStatus::onTap(int pad) {
    if (validPad(pad)) {
        // A count rather than a flag, so a pad touched by two fingers stays held until both are
        // lifted.
        tapCount_[pad] += 1;
        tapNow_[pad] = true;
    }
}

void GameStatus::offTap(int pad) {
    if (validPad(pad)) {
        // Must be paired with an earlier onTap on the same pad, as the count is lowered without a
        // test.
        tapCount_[pad] -= 1;
    }
}

bool GameStatus::getTap(int pad) const {
    return validPad(pad) && tapCount_[pad] > 0;
}

bool GameStatus::getTapNow(int pad) const {
    return validPad(pad) && tapNow_[pad];
}

void GameStatus::updateTap() {
    // Forgets only which taps are new: a pad still held answers true to getTap but no longer to
    // getTapNow.
    std::fill(std::begin(tapNow_), std::end(tapNow_), false);
}

void GameStatus::initGameScore() {
    GameMusicDataScore* score = currentScore();
    if (score) {
        musicDuration_ = score->musicDurationSeconds;
    }
    noteStates_.clear();
    if (gameType_ == D::GAME_TYPE_PLAY) {
        const int notes = score ? static_cast<int>(score->notes.size()) : 0;
        // One record more than there are notes. Three notes give the indexes 0, 1, 2 and 2; a
        // chart without notes gives a single record with -1.
        noteStates_.resize(static_cast<size_t>(notes) + 1);
        for (int i = 0; i < notes; ++i) {
            noteStates_[static_cast<size_t>(i)].index = i;
        }
        noteStates_.back().index = notes - 1;  // the spare record
    } else {
        // Outside the play type there is one record for each pad instead of each note.
        noteStates_.resize(PAD_MAX);
        for (int i = 0; i < PAD_MAX; ++i) {
            noteStates_[static_cast<size_t>(i)].index = i;
        }
    }
    specialStates_.clear();
    if (score) {
        for (const auto& s : score->specials) {
            specialStates_.push_back({s->length, 0, s->count});
        }
    }
    for (int side = 0; side < D::PLAY_SIDE_NUM; ++side) {
        std::fill(std::begin(resultCount_[side]), std::end(resultCount_[side]), 0);
        comboCount_[side] = 0;
        sideScore_[side] = 0;
        noteCount_[side] = score ? score->getNoteCount(side) : 0;
    }
    specialNow_ = false;
}

GameStatus::S_NOTE_STATE* GameStatus::getNote(int index) {
    if (index < 0 || static_cast<size_t>(index) >= noteStates_.size()) {
        return nullptr;
    }
    // The pointer leads into the vector, so it must not be kept across initGameScore, which
    // rebuilds the records.
    return &noteStates_[static_cast<size_t>(index)];
}

void GameStatus::addNoteResult(int side, int result) {
    if (!validSide(side) || result < 0 || result >= D::NOTE_RESULT_COUNTED) {
        return;
    }
    resultCount_[side][result] += 1;
    const int n = noteCount_[side];
    // The result has been counted by now; only the points are skipped, since they divide by the
    // number of notes.
    if (n == 0) {
        return;
    }
    const int vg = resultCount_[side][D::NOTE_RESULT_VERY_GOOD];
    const int g = resultCount_[side][D::NOTE_RESULT_GOOD];
    const int o = resultCount_[side][D::NOTE_RESULT_OK];
    // Single precision, truncated after every step: the server and the stored
    // results depend on these exact values.
    const int p1 = static_cast<int>(0.0f + RESULT_POINT_RATIO_VERY_GOOD * static_cast<float>(vg));
    const int p2 =
        static_cast<int>(static_cast<float>(p1) + RESULT_POINT_RATIO_GOOD * static_cast<float>(g));
    const int p =
        static_cast<int>(static_cast<float>(p2) + RESULT_POINT_RATIO_OK * static_cast<float>(o));
    const int e = static_cast<int>(static_cast<float>(50 * p) / (1.0f * static_cast<float>(n)));
    int s;
    // Points run from 0 to 50 a side. A weighted sum of 7 over 10 notes gives 350 / 10 = 35.
    // Rounding to nothing still earns 1 if there was an OK, and 49 is the ceiling until every note
    // is very good.
    if (e > 0) {
        s = std::min(e, 49);
    } else {
        s = o > 0 ? 1 : 0;
    }
    if (vg >= n) {
        s = 50;
    }
    sideScore_[side] = s;
    // The sum of both sides is compared, so two players reach fever together. Later results do not
    // take it back; resetMusicTime does.
    if (getGameScore() >= GAME_EFFECT_POINT) {
        feverReached = true;
    }
}

int GameStatus::getNoteResultCount(int side, int result) const {
    if (!validSide(side) || result < 0 || result >= D::NOTE_RESULT_COUNTED) {
        return 0;
    }
    return resultCount_[side][result];
}

int GameStatus::getNoteCount(int side) const {
    return validSide(side) ? noteCount_[side] : 0;
}

int GameStatus::getGameScore() const {
    int total = 0;
    for (int side = 0; side < D::PLAY_SIDE_NUM; ++side) {
        total += getGameScore(side);
    }
    return total;
}

int GameStatus::getGameScore(int side) const {
    if (!validSide(side) || noteCount_[side] == 0) {
        return 0;
    }
    return sideScore_[side];
}

void GameStatus::addComboCount(int side) {
    if (validSide(side)) {
        comboCount_[side] += 1;
    }
}

void GameStatus::resetComboCount(int side) {
    if (validSide(side)) {
        comboCount_[side] = 0;
    }
}

int GameStatus::getComboCount(int side) const {
    return validSide(side) ? comboCount_[side] : 0;
}

void GameStatus::addSpecialCount(int length) {
    for (S_SPECIAL& s : specialStates_) {
        if (s.length == length) {
            s.hits += 1;
            // Tested for equality, so each special raises the flag once, on the hit that completes
            // it: with 3 needed, the third hit does and a fourth does not.
            if (s.hits == s.needed) {
                specialNow_ = true;
            }
        }
    }
}

D::GAME_RESULT_TYPE GameStatus::getResultState() const {
    // The first match wins, so the tests go from the strictest result to the loosest.
    if (isPurfect()) {
        return D::GAME_RESULT_PURFECT;
    }
    if (isFullCombo()) {
        return D::GAME_RESULT_FULL_COMBO;
    }
    if (isClear()) {
        return D::GAME_RESULT_CLEAR;
    }
    return D::GAME_RESULT_PLAYED;
}

}  // namespace game
