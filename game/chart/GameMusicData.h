#pragma once
// One song's charts, one per data level, and the chart JSON reader.

#include <map>
#include <memory>
#include <string>

#include "game/chart/GameMusicDataScore.h"

namespace game {

class GameMusicData {
public:
    explicit GameMusicData(int musicId_) : musicId(musicId_) {}

    GameMusicDataScore* getScore(int level) const;
    // Adopts score (leaving it null) only when the level is free; otherwise
    // returns false and the caller keeps it.
    bool addScore(int level, std::unique_ptr<GameMusicDataScore>& score);
    void updateScore(int level, std::unique_ptr<GameMusicDataScore> score);
    void deleteScore(int level);
    bool isUse() const { return !scores.empty(); }

    // Writes levels 0..3 in order; false at the first missing level or failed write.
    bool saveToFile(const std::string& directory) const;

    // Reads a chart JSON file into four charts; null when the file is invalid.
    static std::unique_ptr<GameMusicData> loadMusicDataFromJson(int musicId,
                                                                const std::string& path);
    // Same from the text itself. Never throws, whatever the text; on failure
    // error (when given) receives a one-line reason.
    static std::unique_ptr<GameMusicData> loadMusicDataFromJsonText(int musicId,
                                                                    const std::string& text,
                                                                    std::string* error = nullptr);
    // Reads one pad's note notation; true when a note token was read.
    static bool parseNote(const std::string& text, GameDefine::PLAY_SIDE& side,
                          GameDefine::SOUND_TYPE& soundType, int& number, bool& special);

    // Documents nested deeper than this are refused before parsing.
    static constexpr int MAX_JSON_DEPTH = 64;

    int musicId;
    int version = 1;
    std::map<int, std::unique_ptr<GameMusicDataScore>> scores;
};

}  // namespace game
