#pragma once
// File names of the built-in music and effects. Screens name effects by slot;
// some slots share a file but stay separate slots.

namespace preinstall {

class PreinSound {
public:
    static constexpr int BGM_NUM = 2;
    static constexpr int SE_NUM = 49;

    // What each effect slot is for; slots not named here are kept for the
    // screens that own them.
    enum SE_SLOT {
        SE_DIALOG_OPEN = 0,
        SE_NUMBER_KEY = 1,
        SE_DIALOG_BUTTON = 2,
        SE_DIALOG_CLOSE = 3,
        SE_COPTER = 4,
        SE_DECIDE = 6,  // OK, next, retry, plus, selecting an item
        SE_CANCEL = 7,  // back, home, minus, closing a chooser, the in-game menu button
        SE_SCROLL_CENTER = 11,
        SE_MENU_OPEN = 12,
        SE_MENU_CLOSE = 13,
        SE_VOICE_FIRST = 14,  // 14..22: character voices
        SE_VOICE_JUMP = 17,
        SE_VOICE_JUMP_ALT = 18,  // the jumping character's other voice
        SE_VOICE_LAST = 22,
        SE_READY_GO = 25,
        SE_BAND_LEFT = 26,  // 26..28: the three small band figures, by position
        SE_BAND_CENTRE = 27,
        SE_BAND_RIGHT = 28,
        SE_RESULT_GAME_PLAYED = 29,  // 30, 31, 32 for result states 2, 3, 4
        SE_RESULT_GAME_CLEAR = 30,
        SE_RESULT_GAME_FULL_COMBO = 31,
        SE_RESULT_GAME_PERFECT = 32,
        SE_RESULT_CHECK = 33,
        SE_RESULT_TEST_TAP = 34,
        SE_RESULT_TEST_PLAYED = 35,
        SE_RESULT_TEST_CLEAR = 36,  // 36, 37, 38 for result states 2, 3, 4
        SE_RESULT_TEST_FULL_COMBO = 37,
        SE_RESULT_TEST_PERFECT = 38,
        SE_STORY_ENCOUNTER = 39,
        SE_STORY_PRESENT = 40,
        SE_RESULT_BELL = 42,
        SE_CURTAIN_OPEN = 43,
        SE_CURTAIN_CLOSE = 44,
        SE_TAP_BONUS = 45,
        SE_PLAY_MODE_TOGGLE = 46,
        SE_RUN = 47,
        SE_FEVER_CHARACTER = 48,
    };
    static const char* const BGM_FILENAME[BGM_NUM];
    static const char* const SE_FILENAME[SE_NUM];
};

}  // namespace preinstall
