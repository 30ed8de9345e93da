#pragma once
// The game being played: settings chosen in music select, the music clock in
// beats, pad touches, judge records, tallies, combos and the 0..100 score.
// Main thread only.

#include <string>
#include <vector>

#include "engine/base/ref.h"
#include "game/chart/GameDefine.h"

namespace game {

class GameMusicDataScore;

class GameStatus : public engine::Ref {
public:
    static constexpr int PAD_MAX = 25;

    // Score thresholds and ratios.
    static constexpr int RESULT_POINT_CLEAR = 31;
    static constexpr int RESULT_POINT_CLEAR_2 = 61;
    static constexpr int RESULT_POINT_CLEAR_3 = 95;
    static constexpr int GAME_EFFECT_POINT = 80;
    static constexpr float RESULT_POINT_RATIO_VERY_GOOD = 1.0f;
    static constexpr float RESULT_POINT_RATIO_GOOD = 0.8f;
    static constexpr float RESULT_POINT_RATIO_OK = 0.6f;
    static constexpr const char* KEY_GAME_TYPE = "kUD_GAME_TYPE";
    // The player's timing offset, in steps of 0.02 s, kept by the timing setting.
    static constexpr const char* KEY_GAME_SETTING_START_TIME = "kUD_GAME_SETTING_START_TIME";
    static constexpr int START_TIME_SETTING_MIN = -99;
    static constexpr int START_TIME_SETTING_MAX = 99;

    // One judge record: a chart note in play mode, a pad in tap mode.
    struct S_NOTE_STATE {
        bool active = false;
        bool judged = false;
        float noteTime = -2147483648.0f;
        float judgeTime = -2147483648.0f;
        GameDefine::NOTE_RESULT result = GameDefine::NOTE_RESULT_NONE;
        int side = -1;  // tap mode: the pad's colour 0 or 1
        int index = 0;
    };

    struct S_SPECIAL {
        int length = 0;
        int hits = 0;
        int needed = 0;
    };

    static GameStatus* getInstance();
    // Back to the state of a fresh process (tests call this between cases).
    // Every field, settings and flags included, takes its initial value.
    void reset();

    // --- settings
    // Persists the type in the key-value store when it changes.
    void setGameType(GameDefine::GAME_TYPE type);
    GameDefine::GAME_TYPE getGameType() const { return gameType_; }
    void setMusicID(int id) { musicId_ = id; }
    int getMusicID() const { return musicId_; }
    bool getGenreIDstr(std::string& out) const;
    GameDefine::GAME_DATA_LEVEL_TYPE getDataLevel() const;
    bool getBGMFileName(std::string& out) const;
    // False when the sound names no sample.
    bool getInstrumentFileName(std::string& out, int soundType, int number) const;
    // startTimeSetting from the key-value store (0 when unset), limited to the
    // setting's range. Every place that sets up a game calls it.
    void readStartTimeSetting();

    // --- clock
    void resetMusicTime();
    void setMusicTime(float seconds);
    float getMusicTime() const { return musicTime_; }
    float getMusicBPM() const { return musicBpm_; }
    float getMusicBeatFromStart() const { return beatFromStart_; }
    float getMusicBeatFromStartPrev() const { return beatFromStartPrev_; }
    bool getMusicUpdateBeat() const { return updateBeat_; }
    void setMusicUpdateBeat(bool b) { updateBeat_ = b; }
    float getMusicSecondByBeat() const { return 1.0f / firstBeatsPerSecond_; }
    float getMusicSecondInLine_First() const { return 4.0f / firstBeatsPerSecond_; }
    float getMusicDuration() const { return musicDuration_; }
    int getBpmIndex() const { return bpmIndex_; }

    // --- touches, pad 0..24 (others are ignored)
    void onTapClear();
    void onTap(int pad);
    void offTap(int pad);
    bool getTap(int pad) const;
    bool getTapNow(int pad) const;
    void updateTap();

    // --- judging and scores
    void initGameScore();
    S_NOTE_STATE* getNote(int index);
    int getNoteStateCount() const { return static_cast<int>(noteStates_.size()); }
    void addNoteResult(int side, int result);
    int getNoteResultCount(int side, int result) const;
    int getNoteCount(int side) const;
    int getGameScore() const;
    int getGameScore(int side) const;
    void addComboCount(int side);
    void resetComboCount(int side);
    int getComboCount(int side) const;
    void addSpecialCount(int length);
    bool getSpecialNow() const { return specialNow_; }
    void resetSpecialNow() { specialNow_ = false; }
    const std::vector<S_SPECIAL>& getSpecialStates() const { return specialStates_; }
    bool isClear() const { return getGameScore() >= RESULT_POINT_CLEAR; }
    bool isFullCombo() const { return getGameScore() >= RESULT_POINT_CLEAR_2; }
    bool isPurfect() const { return getGameScore() >= RESULT_POINT_CLEAR_3; }
    GameDefine::GAME_RESULT_TYPE getResultState() const;

    // --- settings and flags written directly by music select and the game scene
    GameDefine::GAME_PLAYER_TYPE playerType = GameDefine::GAME_PLAYER_1P;
    int genreId = 0;
    GameDefine::GAME_DIFFICULTY_TYPE difficulty = static_cast<GameDefine::GAME_DIFFICULTY_TYPE>(-1);
    int instrumentId = -1;
    bool timingSetting = false;
    int startTimeSetting = 0;
    bool paused = false;
    int gridColumns = 0;
    int gridRows = 0;
    GameDefine::GAME_RESULT_TYPE previousResult = GameDefine::GAME_RESULT_NONE;
    int readyGoVariant = 0;
    int resultVariant = 0;
    bool tutorial = false;
    // The tutorial game was started by music select on its own (not chosen).
    bool tutorialFromSelect = false;
    bool menuHidden = false;
    CHARACTER_TYPE playerCharacter = 1;
    CHARACTER_TYPE partnerCharacter = -1;
    bool playerCharacterBig = false;
    bool partnerCharacterBig = false;
    bool playerCharacterLevelUp = false;
    bool partnerCharacterLevelUp = false;
    bool hasBackPanels = false;
    bool feverReached = false;
    bool feverCharacterShown[GameDefine::PLAY_SIDE_NUM] = {false, false};

private:
    GameStatus() = default;
    // The chart of the current song and data level, when loaded.
    GameMusicDataScore* currentScore() const;
    static bool validSide(int side) { return side == 0 || side == 1; }
    static bool validPad(int pad) { return pad >= 0 && pad < PAD_MAX; }

    GameDefine::GAME_TYPE gameType_ = static_cast<GameDefine::GAME_TYPE>(-1);
    int musicId_ = -1;

    float musicTime_ = 0.f;
    float musicBpm_ = 0.f;
    float beatFromStart_ = 0.f;
    float beatFromStartPrev_ = 0.f;
    bool updateBeat_ = false;
    int bpmIndex_ = 0;
    float firstBeatsPerSecond_ = 0.f;
    float firstBpmTime_ = 0.f;
    float firstBpmBeat_ = 0.f;

    int tapCount_[PAD_MAX] = {};
    bool tapNow_[PAD_MAX] = {};
    int noteCount_[GameDefine::PLAY_SIDE_NUM] = {};
    int resultCount_[GameDefine::PLAY_SIDE_NUM][GameDefine::NOTE_RESULT_COUNTED] = {};
    int sideScore_[GameDefine::PLAY_SIDE_NUM] = {};
    bool specialNow_ = false;
    int comboCount_[GameDefine::PLAY_SIDE_NUM] = {};
    float musicDuration_ = 0.f;
    std::vector<S_NOTE_STATE> noteStates_;
    std::vector<S_SPECIAL> specialStates_;
};

}  // namespace game
