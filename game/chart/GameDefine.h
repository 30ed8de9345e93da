#pragma once
// The game's shared vocabulary. Every integer value below is stored in chart
// files, in the database and sent to the server: never renumber them.

#include <string>

namespace game {

// Character id 0..8 (-1: none).
using CHARACTER_TYPE = int;

class GameDefine {
public:
    enum PLAY_SIDE : int {
        PLAY_SIDE_C = 0,  // lower half of the grid, first player
        PLAY_SIDE_P = 1,  // upper half, second player
    };
    static constexpr int PLAY_SIDE_NUM = 2;

    // 0 is a rhythm sound chosen by number; 1..17 index NOTE_TYPE_STRING. A
    // chart may hold values outside 0..17 (notation arithmetic such as "B+");
    // they are kept as written but name no sample.
    enum SOUND_TYPE : int {
        SOUND_TYPE_RHYTHM = 0,
        SOUND_TYPE_C = 1,
        SOUND_TYPE_C_SHARP = 2,
        SOUND_TYPE_D_FLAT = 3,
        SOUND_TYPE_D = 4,
        SOUND_TYPE_D_SHARP = 5,
        SOUND_TYPE_E_FLAT = 6,
        SOUND_TYPE_E = 7,
        SOUND_TYPE_F = 8,
        SOUND_TYPE_F_SHARP = 9,
        SOUND_TYPE_G_FLAT = 10,
        SOUND_TYPE_G = 11,
        SOUND_TYPE_G_SHARP = 12,
        SOUND_TYPE_A_FLAT = 13,
        SOUND_TYPE_A = 14,
        SOUND_TYPE_A_SHARP = 15,
        SOUND_TYPE_B_FLAT = 16,
        SOUND_TYPE_B = 17,
    };
    static constexpr int SOUND_TYPE_NUM = 18;

    enum GAME_TYPE : int {
        GAME_TYPE_TAP = 0,
        GAME_TYPE_PLAY = 1,
    };

    enum GAME_PLAYER_TYPE : int {
        GAME_PLAYER_1P = 0,
        GAME_PLAYER_2P = 1,
    };

    enum GAME_DIFFICULTY_TYPE : int {
        GAME_DIFFICULTY_EASY = 0,
        GAME_DIFFICULTY_NORMAL = 1,
        GAME_DIFFICULTY_HARD = 2,
    };

    enum GAME_DATA_LEVEL_TYPE : int {
        GAME_DATA_LEVEL_TAP = 0,
        GAME_DATA_LEVEL_2X2 = 1,
        GAME_DATA_LEVEL_3X3 = 2,
        GAME_DATA_LEVEL_4X4 = 3,
    };
    static constexpr int GAME_DATA_LEVEL_NUM = 4;

    enum NOTE_RESULT : int {
        NOTE_RESULT_OK = 0,
        NOTE_RESULT_GOOD = 1,
        NOTE_RESULT_VERY_GOOD = 2,
        NOTE_RESULT_MISS = 3,
        NOTE_RESULT_NONE = 5,  // 4 is never used
    };
    static constexpr int NOTE_RESULT_COUNTED = 4;  // results 0..3 are tallied

    enum GAME_RESULT_TYPE : int {
        GAME_RESULT_NONE = 0,
        GAME_RESULT_PLAYED = 1,
        GAME_RESULT_CLEAR = 2,
        GAME_RESULT_FULL_COMBO = 3,
        GAME_RESULT_PURFECT = 4,
    };

    static constexpr int LENGTH_PER_BEAT = 480;

    // Note names by SOUND_TYPE; "+" sharp, "-" flat.
    static const char* const NOTE_TYPE_STRING[SOUND_TYPE_NUM];

    // "%d.mp3"; always true.
    static bool getBGMFileName(std::string& out, int musicId);
    // "I%d_%s%d.mp3" for a pitched sound, "R%d.mp3" for a rhythm sound (the
    // instrument does not matter). A sound outside 0..17 names no sample:
    // false with out cleared.
    static bool getInstrumentFileName(std::string& out, int instrumentId, int soundType,
                                      int number);
    // The note name, or "" for a sound outside 0..17.
    static const char* getNoteTypeString(int soundType);

    static float getBeatFromLength(int length);
    // Truncates toward zero; saturates at the int range.
    static int getLengthFromBeat(float beat);

    static int getGameResultValue(int tapResult, int playResult);
    static void getGameResultTypeFromServerValue(int value, int& tapResult, int& playResult);

    // Float to int truncating toward zero, saturating at the int range; NaN gives 0.
    static int truncToInt(double v);
};

}  // namespace game
