#pragma once
// One chart: the notes, tempo points, lines and derived tables of one data
// level of a song, plus its compiled file form.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/chart/GameDefine.h"
#include "game/chart/GameMusicDataBpmEvent.h"
#include "game/chart/GameMusicDataLine.h"
#include "game/chart/GameMusicDataNote.h"
#include "game/chart/GameMusicDataNoteGroup.h"
#include "game/chart/GameMusicDataSound.h"

namespace game {

class GameMusicDataScore {
public:
    // Fixed-point unit of the compiled file: 1/1920 s.
    static constexpr float FLOAT_TO_INT = 1920.0f;
    static constexpr float INT_TO_FLOAT = 0.00052083336f;
    static constexpr int FILE_FORMAT_VERSION = 1;

    GameMusicDataScore(int musicId, GameDefine::GAME_DATA_LEVEL_TYPE level);

    // "music_score_%d_%d.score"
    static std::string getFilename(int musicId, int level);

    // Seconds at a beat, from the tempo point in force there (the first point
    // extrapolates backwards); 0 without tempo points.
    float getTime(float beat) const;

    void setMusicDurationSeconds(float s) { musicDurationSeconds = s; }
    void setMusicStartTimeSeconds(float s) { musicStartTimeSeconds = s; }

    void pushBackNote(std::unique_ptr<GameMusicDataNote> note);
    void pushBackSpecial(std::unique_ptr<GameMusicDataSpecialCount> special);
    void pushBackBpm(std::unique_ptr<GameMusicDataBpmEvent> bpm);
    void pushBackLine(std::unique_ptr<GameMusicDataLine> line);
    // Also lists a rhythm sound in rhythmSounds.
    void pushBackUseSoundData(std::unique_ptr<GameMusicDataSound> sound);

    GameMusicDataNote* getNote(int index) const;
    int getNoteCount(int side) const;  // -1 for a side other than 0 or 1
    GameMusicDataSpecialCount* getSpecial(int length) const;

    // After filling from chart text: sorts, then derives specials and used sounds.
    void sortScore();
    void sortNotes();  // stable, by length
    void sortBpms();   // stable, by time
    void sortLines();  // stable, by length
    void addSpecialElement(int length);
    void addUseSoundData(GameDefine::SOUND_TYPE soundType, int number);

    // Master place -> level place; false when the level does not use the place.
    static bool checkNote(int level, int& place);
    // Side of a level place; false (side untouched) beyond the level's grid.
    static bool checkPlace(int level, int place, GameDefine::PLAY_SIDE& side);

    // Compiled file. directory must end with a separator; empty means the
    // writable directory. Written atomically; false (any older file kept)
    // when the write fails.
    bool saveToFile(const std::string& directory = std::string()) const;
    // The file's bytes, little-endian; empty when the chart has no tempo point.
    std::vector<uint8_t> serialize() const;
    // Reads the compiled file of the writable directory; null when missing or corrupt.
    static std::unique_ptr<GameMusicDataScore> loadMusicData(int musicId, int level);
    // Same from bytes already in memory. With forPlay false the notes keep the
    // master place and side stored in the file (for inspecting files).
    static std::unique_ptr<GameMusicDataScore> loadFromBytes(const uint8_t* data, size_t size,
                                                             int musicId, int level,
                                                             bool forPlay = true);
    // The first three header fields; false when the data is too short.
    static bool readHeader(const uint8_t* data, size_t size, int& formatVersion, int& musicId,
                           int& level);

    int musicId;
    GameDefine::GAME_DATA_LEVEL_TYPE level;
    float musicDurationSeconds = 0.f;
    float musicStartTimeSeconds = 0.f;
    int noteCount[GameDefine::PLAY_SIDE_NUM] = {0, 0};
    std::vector<std::unique_ptr<GameMusicDataNote>> notes;
    std::vector<std::unique_ptr<GameMusicDataSpecialCount>> specials;
    std::vector<std::unique_ptr<GameMusicDataBpmEvent>> bpms;
    std::vector<std::unique_ptr<GameMusicDataLine>> lines;
    std::vector<std::unique_ptr<GameMusicDataSound>> useSounds;
    std::vector<GameMusicDataSound*> rhythmSounds;  // not owning: entries of useSounds
};

}  // namespace game
