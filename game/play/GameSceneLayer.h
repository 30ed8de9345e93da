#pragma once
// The play screen of one game: builds the view, runs the music clock every
// frame, hands it to the music sheet, pauses and resumes, runs the timing
// setting, ends the song with the result and leaves for the next scene.
// Main thread only. Its parts are split by concern over
// GameSceneLayer*.cpp: view and main loop, pause and keys, end of the song
// and results, timing setting, fever.

#include <memory>
#include <string>
#include <vector>

#include "app/services/GameServices.h"
#include "app/transition/EyeCatchLayer.h"
#include "app/transition/ScenePreloadSwitch.h"
#include "engine/scene/layer.h"
#include "game/chart/GameDefine.h"
#include "game/play/GameFeverDance.h"
#include "game/play/GameMusicClock.h"
#include "game/play/GameStatus.h"
#include "game/play/field/GameTutorialImage.h"
#include "game/result/GameResultLayer.h"

class SceneWithPreload;

namespace engine {
class Menu;
}

namespace game {

class GameBeatSprite;
class GameMusicSheet;
class GameReadyGoLayer;

class GameSceneLayer : public engine::Layer,
                       public EyeCatchLayerDelegate,
                       public GameTutorialImageDelegate,
                       public GameResultLayerDelegate,
                       public GameMenuOverlayDelegate {
public:
    // Child tags.
    enum TAG : int {
        TAG_FAR_BG = 2,
        TAG_NEAR_BG = 3,
        TAG_FEVER_BG = 4,
        TAG_BOTTOM_BAR = 5,
        TAG_TOP_BAR = 6,
        TAG_CHARACTER = 7,
        TAG_TITLE = 11,
        TAG_BAND_0 = 12,
        TAG_BAR_BAND_0 = 8,
        TAG_MUSIC_SHEET = 74,
        TAG_READY_GO = 75,
        TAG_RESULT = 76,
        TAG_RESULT_EFFECT = 77,
        TAG_SETTING_END_MENU = 78,
        TAG_SETTING_MENU = 79,
        TAG_SETTING_RESTART = 80,
        TAG_SETTING_HOME = 81,
        TAG_SETTING_OK = 82,
        TAG_SETTING_PLUS = 83,
        TAG_SETTING_MINUS = 84,
        TAG_SETTING_COUNTER = 85,
        TAG_SETTING_SIGN = 86,
        TAG_SETTING_TENS = 87,
        TAG_SETTING_ONES = 88,
        TAG_SETTING_CAPTION = 89,
        TAG_MENU = 90,
        TAG_TUTORIAL = 91,
        TAG_BROWSER_COVER = 92,
        TAG_HINT_TEXTURE = 93,
        TAG_HINT_SPRITE = 94,
        TAG_CURTAIN = 121,
    };

    static constexpr int SETTING_VALUE_MIN = -99;
    static constexpr int SETTING_VALUE_MAX = 99;
    static constexpr const char* KEY_SOUND_DEVICE_MARGIN_TIME = "kUD_SOUND_DEVICE_MARGIN_TIME";
    static constexpr const char* KEY_START_TIME = "kUD_START_TIME";
    static constexpr const char* KEY_GAME_SETTING_START_TIME =
        GameStatus::KEY_GAME_SETTING_START_TIME;
    static constexpr const char* KEY_TUTORIAL_STORY_END = "kUD_TUTORIAL_STORY_END";
    static constexpr double MUSIC_START_TIME_DEFAULT = 0.0;

    static GameSceneLayer* create();
    bool init() override;
    ~GameSceneLayer() override;

    // --- view and main loop
    void createView();
    void gameUpdate(float dt);
    void openAnimation();
    // n x n pads of a mode and difficulty.
    static int gridSize(GameDefine::GAME_TYPE type, GameDefine::GAME_DIFFICULTY_TYPE difficulty);

    // --- delegate callbacks
    void didEndCloseAnimation();  // curtain revealed
    void didEndCloseAnimation(EyeCatchLayer*) override { didEndCloseAnimation(); }
    void onCloseTutorial();
    void onCloseTutorial(GameTutorialImage*) override { onCloseTutorial(); }
    void onMenuOpen() override { onPause(); }
    // A tutorial holding the game on a due note keeps it held: the tap resumes.
    void onMenuClose() override {
        if (!tutorialPaused_) {
            onResume();
        }
    }
    void onTapMenuButton(int buttonType) override;
    void onResultTapHome() override;
    void onResultRetry();
    void onResultNextGame1() override { onResultNextDifficulty(0); }
    void onResultNextGame2() override { onResultNextDifficulty(1); }
    void onResultNextGame3() override { onResultNextDifficulty(2); }
    void onResultNextDifficulty(int difficulty);
    void onEndGameResultEffect() { onOpenResult(); }

    // --- pause and leaving
    void onPause();
    void onResume();
    void onPauseDevice();
    void onMusicEnd();
    void onNextScene(SceneWithPreload* scene);
    void waitLoadScene(float dt);
    void keyBackClicked() override;

    // --- timing setting
    void onTapSettingMinus();
    void onTapSettingPlus();
    void onTapSettingDecide();
    void onTapSettingRestart();
    void onTapSettingHome();
    void updateSettingNumber();

    // --- results
    void calcResult();
    void onOpenResult();
    void saveToServerGameResult(int musicId, int level, int status, int score, int type);
    void saveToServerPlaylog(int musicId, bool isStart, int difficulty, int gameType);
    void getInformationFromServer();

    // --- effects
    void updateFeverEffect(float dt);
    void updateFeverCharacter(float dt);

    // --- state, for the pieces and for tests
    bool isPlaying() const { return playing_; }
    bool isReadyToStart() const { return readyToStart_; }
    bool isCurtainOpened() const { return curtainOpened_; }
    bool isTutorialPaused() const { return tutorialPaused_; }
    int getPauseCount() const { return pauseCount_; }
    float getFeverLevel() const { return feverLevel_; }
    const GameMusicClock& getClock() const { return clock_; }
    const GameFeverDance& getFever() const { return fever_; }
    GameMusicSheet* getMusicSheet() const { return sheet_; }
    // The game plays itself: every note is tapped at its time.
    void setAutoplay(bool on) { autoplay_ = on; }
    bool isAutoplay() const { return autoplay_; }
    SceneWithPreload* getNextScene() const { return switch_.pendingScene(); }
    bool hasEnded() const { return ended_; }
    // What the game's end computed (play or tap mode alike).
    GameDefine::GAME_RESULT_TYPE getPreviousResult() const { return previousResult_; }

private:
    // view pieces (GameSceneLayer.cpp)
    void addBackgrounds();
    void addBars();
    void addBand();
    void addSettingOverlay();
    void addHintOverlay();
    void addMenuOverlay();
    void createCharacter(int character, bool player, bool big, bool levelUp, engine::Node* bar,
                         int side);
    void createKotekitai(engine::Node* parent, int tag, int kind, int side);
    void updateTutorialHint();
    // Autoplay's taps of this frame, before the sheet judges; released after.
    void autoplayTap();
    void autoplayRelease();
    // leaving (GameSceneLayerResult.cpp)
    void storeLatency();
    void openSettingEndMenu();
    void onSongEnd();
    void startNewGame();

    GameMusicClock clock_;
    std::unique_ptr<GameSceneBgm> bgm_;
    GameFeverDance fever_;
    ScenePreloadSwitch switch_;

    GameMusicSheet* sheet_ = nullptr;      // child tag 74
    GameReadyGoLayer* readyGo_ = nullptr;  // child tag 75
    std::vector<GameBeatSprite*> beatSprites_;
    bool autoplay_ = false;
    int autoplayNext_ = 0;  // tap mode: the next chart note to tap
    std::vector<int> autoplayHeld_;
    engine::Menu* settingMenu_ = nullptr;
    GameMenuOverlay* menu_ = nullptr;  // child tag 90, when there is a menu

    bool viewBuilt_ = false;
    bool playing_ = true;
    bool ended_ = false;
    bool readyToStart_ = false;
    bool curtainOpened_ = false;
    int pauseCount_ = 0;
    bool tutorialPaused_ = false;
    float feverLevel_ = 0.f;
    float sheetHeight_ = 0.f;
    GameDefine::GAME_RESULT_TYPE previousResult_ = GameDefine::GAME_RESULT_NONE;
    bool informationRequested_ = false;
};

}  // namespace game
