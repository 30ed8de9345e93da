/*
 * Keeps a chart in memory: ordering, derived tables, beat-to-seconds conversion and the mapping of
 * pads to level grids. After a fill from chart text, sortScore puts notes, tempo points and lines
 * in order and derives specials and used sounds from the sorted notes. A chart read from its
 * compiled file goes through the same push methods but takes those tables from the file. checkNote
 * and checkPlace work as a pair: the first turns a master place into a level place, and the second
 * expects that level place.
 */
#include "game/chart/GameMusicDataScore.h"

#include <algorithm>
#include <cstdio>

namespace game {

GameMusicDataScore::GameMusicDataScore(int musicId_, GameDefine::GAME_DATA_LEVEL_TYPE level_)
    : musicId(musicId_), level(level_) {}

std::string GameMusicDataScore::getFilename(int musicId, int level) {
    char buf[64];
    // The longest name, with two 11-character ints, takes 41 characters plus the terminator, so it
    // fits.
    std::snprintf(buf, sizeof buf, "music_score_%d_%d.score", musicId, level);
    return buf;
}

float GameMusicDataScore::getTime(float beat) const {
    if (bpms.empty()) {
        return 0.f;
    }
    const GameMusicDataBpmEvent* point = bpms.front().get();
    // The last point in list order at or before the beat wins, so bpms must already be sorted, and
    // of two points on the same beat the later one applies.
    for (const auto& b : bpms) {
        if (b->beat <= beat) {
            point = b.get();
        }
    }
    // With a point at beat 16, time 10 and 2 beats per second, beat 20 gives 10 + 4 / 2 = 12
    // seconds.
    return point->time + (beat - point->beat) / point->beatsPerSecond;
}

// Leaves noteCount alone; loadFromBytes raises it separately.
void GameMusicDataScore::pushBackNote(std::unique_ptr<GameMusicDataNote> note) {
    notes.push_back(std::move(note));
}

void GameMusicDataScore::pushBackSpecial(std::unique_ptr<GameMusicDataSpecialCount> special) {
    specials.push_back(std::move(special));
}

void GameMusicDataScore::pushBackBpm(std::unique_ptr<GameMusicDataBpmEvent> bpm) {
    bpms.push_back(std::move(bpm));
}

void GameMusicDataScore::pushBackLine(std::unique_ptr<GameMusicDataLine> line) {
    lines.push_back(std::move(line));
}

void GameMusicDataScore::pushBackUseSoundData(std::unique_ptr<GameMusicDataSound> sound) {
    if (sound->soundType == GameDefine::SOUND_TYPE_RHYTHM) {
        // The raw pointer is taken before the move empties sound. It stays valid when useSounds
        // grows, because the object itself does not move, but removing an entry from useSounds
        // means removing it here too.
        rhythmSounds.push_back(sound.get());
    }
    useSounds.push_back(std::move(sound));
}

GameMusicDataNote* GameMusicDataScore::getNote(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= notes.size()) {
        return nullptr;
    }
    return notes[static_cast<size_t>(index)].get();
}

int GameMusicDataScore::getNoteCount(int side) const {
    if (side != GameDefine::PLAY_SIDE_C && side != GameDefine::PLAY_SIDE_P) {
        return -1;
    }
    return noteCount[side];
}

GameMusicDataSpecialCount* GameMusicDataScore::getSpecial(int length) const {
    for (const auto& s : specials) {
        if (s->length == length) {
            return s.get();
        }
    }
    return nullptr;
}

// std::stable_sort gives exactly the order of a stable insertion sort, without
// its quadratic worst case on hostile charts.
void GameMusicDataScore::sortNotes() {
    std::stable_sort(notes.begin(), notes.end(),
                     [](const auto& a, const auto& b) { return a->length < b->length; });
}

void GameMusicDataScore::sortBpms() {
    std::stable_sort(bpms.begin(), bpms.end(),
                     [](const auto& a, const auto& b) { return a->time < b->time; });
}

void GameMusicDataScore::sortLines() {
    std::stable_sort(lines.begin(), lines.end(),
                     [](const auto& a, const auto& b) { return a->length < b->length; });
}

// Sorting comes first so that specials end up in ascending length and useSounds in order of first
// use. Run it once per fill, since a second run would add to the special counts again.
void GameMusicDataScore::sortScore() {
    sortNotes();
    sortBpms();
    sortLines();
    for (const auto& n : notes) {
        if (n->special) {
            addSpecialElement(n->length);
        }
        addUseSoundData(n->soundType, n->soundNumber);
    }
}

// Three starred notes at length 480 give one entry with count 3.
void GameMusicDataScore::addSpecialElement(int length) {
    if (GameMusicDataSpecialCount* s = getSpecial(length)) {
        s->count += 1;
        return;
    }
    pushBackSpecial(std::make_unique<GameMusicDataSpecialCount>(length, 1));
}

void GameMusicDataScore::addUseSoundData(GameDefine::SOUND_TYPE soundType, int number) {
    for (const auto& s : useSounds) {
        if (s->isEqual(soundType, number)) {
            return;
        }
    }
    pushBackUseSoundData(std::make_unique<GameMusicDataSound>(soundType, number));
}

namespace {
// The value is the master place and its index the level place. In the 4x4 master grid these are
// columns 0 and 2 of rows 0 and 2, so master place 8 becomes level place 2.
constexpr int PLACES_2X2[] = {0, 2, 8, 10};
// The first three columns of the first three rows of the master grid.
constexpr int PLACES_3X3[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};

template <size_t N>
bool translate(const int (&table)[N], int& place) {
    for (size_t i = 0; i < N; ++i) {
        if (table[i] == place) {
            place = static_cast<int>(i);
            return true;
        }
    }
    // place keeps its master value when the table does not hold it.
    return false;
}
}  // namespace

bool GameMusicDataScore::checkNote(int level, int& place) {
    switch (level) {
        case GameDefine::GAME_DATA_LEVEL_2X2:
            return translate(PLACES_2X2, place);
        case GameDefine::GAME_DATA_LEVEL_3X3:
            return translate(PLACES_3X3, place);
        case GameDefine::GAME_DATA_LEVEL_4X4:
            return place >= 0 && place < 16;
        default:  // the tap chart and unknown levels use place 0 only
            return place == 0;
    }
}

bool GameMusicDataScore::checkPlace(int level, int place, GameDefine::PLAY_SIDE& side) {
    using D = GameDefine;
    switch (level) {
        case D::GAME_DATA_LEVEL_2X2:
            if (place < 0 || place >= 4) {
                return false;
            }
            side = place < 2 ? D::PLAY_SIDE_C : D::PLAY_SIDE_P;
            return true;
        case D::GAME_DATA_LEVEL_3X3:
            if (place < 0 || place >= 9) {
                return false;
            }
            // Not a split at the middle: 4 belongs to side P while 5 belongs to side C, which
            // leaves five places for C and four for P.
            side = (place <= 3 || place == 5) ? D::PLAY_SIDE_C : D::PLAY_SIDE_P;
            return true;
        case D::GAME_DATA_LEVEL_4X4:
            if (place < 0 || place >= 16) {
                return false;
            }
            side = place < 8 ? D::PLAY_SIDE_C : D::PLAY_SIDE_P;
            return true;
        case D::GAME_DATA_LEVEL_TAP:
            if (place != 0) {
                return false;
            }
            side = D::PLAY_SIDE_C;
            return true;
        default:
            // Unlike the cases above, side is written here even when the place is then refused.
            side = D::PLAY_SIDE_C;
            return place == 0;
    }
}

}  // namespace game
