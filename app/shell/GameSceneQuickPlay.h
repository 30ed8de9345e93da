#pragma once
// Quick play: a packaged song played straight from the command line, before
// music select exists. Installs the song into the writable directory as the
// content installation will (its archives unpacked, its chart compiled from
// the packaged chart JSON), writes the game settings into GameStatus, and
// reports the finished game as one JSON line.

#include <string>

#include "game/chart/GameDefine.h"

class SceneWithPreload;

namespace game {

class GameSceneQuickPlay {
public:
    struct S_OPTIONS {
        int musicId = -1;
        GameDefine::GAME_TYPE type = GameDefine::GAME_TYPE_PLAY;
        GameDefine::GAME_PLAYER_TYPE players = GameDefine::GAME_PLAYER_1P;
        GameDefine::GAME_DIFFICULTY_TYPE difficulty = GameDefine::GAME_DIFFICULTY_EASY;
        bool tutorial = false;
        bool timingSetting = false;
        int instrumentId = 1;
    };

    // Option words: "tap" / "play", "easy" / "normal" / "hard"; false for others.
    static bool parseMode(const std::string& s, GameDefine::GAME_TYPE& out);
    static bool parseDifficulty(const std::string& s, GameDefine::GAME_DIFFICULTY_TYPE& out);
    static const char* modeName(GameDefine::GAME_TYPE type);
    static const char* difficultyName(GameDefine::GAME_DIFFICULTY_TYPE difficulty);
    static const char* resultStateName(GameDefine::GAME_RESULT_TYPE state);

    // Needs the search paths and the writable directory in place. False (and
    // a log line) when the song is not packaged or its files are unusable.
    static bool prepare(const S_OPTIONS& options);
    // Unpacks a packaged archive flat into the writable directory; entries
    // with a directory part or an unsafe name are refused.
    static bool installArchive(const std::string& archiveName);

    // The first scene of a quick-play session: covers the screen while the
    // song is prepared and its game scene loads, then switches to it. Null
    // when the song cannot be prepared.
    static SceneWithPreload* createLauncherScene(const S_OPTIONS& options);

    // {"song":16,"mode":"play","players":1,"difficulty":"easy","score":100,
    //  "result_state":"perfect","counts":{"C":{"very_good":..,"good":..,"ok":..,"miss":..},
    //  "P":{..}},"medals":["bronze","silver","gold"],"previous_result":-1,
    //  "stored":true} from GameStatus and the results before and after the
    //  play, on one line.
    static std::string resultJson();
    // Runs the reports still queued or in flight to their end (the session
    // is over; the main thread waits for them, each bounded by its timeouts).
    static void flushServerReports(int maxRounds = 1000);
};

}  // namespace game
