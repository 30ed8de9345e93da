#pragma once
// The result screen over the play screen: a ten-question test paper marked
// with circles and crosses for the score, a comic animation chosen by the
// grade, medals for grades reached for the first time, pending story
// events, and the buttons to play again or go home. Every stage is a timed
// step that a tap or the Back key finishes at once. The tap mode shows a
// cheering character instead of the paper.

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/sam_node.h"
#include "engine/base/types.h"
#include "engine/scene/layer.h"
#include "game/chart/GameDefine.h"
#include "game/result/GameResultGrading.h"
#include "util/PendingStep.h"

namespace engine {
class Texture2D;
}

namespace game {

class GameResultLayerDelegate {
public:
    virtual ~GameResultLayerDelegate() = default;
    virtual void onResultTapHome() = 0;
    virtual void onResultNextGame1() = 0;  // easy
    virtual void onResultNextGame2() = 0;  // normal
    virtual void onResultNextGame3() = 0;  // hard
};

// The grading (GameResultLayer::calcAnswer and the others) is pure and lives
// in GameResultGrading, which the layer inherits so both names serve.
class GameResultLayer : public engine::Layer, public engine::SamListener, public GameResultGrading {
public:
    // What the screen needs to know of the game that ended; create() reads
    // it from the game status.
    struct S_RESULT_INPUT {
        GameDefine::GAME_TYPE gameType = GameDefine::GAME_TYPE_PLAY;
        GameDefine::GAME_PLAYER_TYPE playerType = GameDefine::GAME_PLAYER_1P;
        int score = 0;              // 0..100
        int sideScore[2] = {0, 0};  // 0..50 each
        GameDefine::GAME_RESULT_TYPE resultState = GameDefine::GAME_RESULT_PLAYED;
        GameDefine::GAME_RESULT_TYPE previousBest = GameDefine::GAME_RESULT_NONE;
        bool timingSetting = false;
        bool tutorial = false;
        bool effectPointReached = false;
        int characterLetter = 0;  // 0..2: 'a' + value
        int musicId = -1;
        int genreId = 0;
        int nameNumber[2] = {1, 2};  // "result_name_%d.png"
    };
    static S_RESULT_INPUT inputFromStatus();

    // Tags of the layer's children.
    enum {
        TAG_COVER = 1,
        TAG_LINES = 4,
        TAG_TITLE = 5,
        TAG_CHARACTER = 6,
        TAG_PAPER_1 = 7,
        TAG_PAPER_2 = 8,
        TAG_BEAT_CHARACTER = 35,  // + side
        TAG_MANGA = 37,
        TAG_MEDAL_PANEL = 40,
        TAG_STORY = 46,
        TAG_BUTTON_PANEL = 47,
    };
    // Tags inside a paper, the medal panel and the button panel.
    enum {
        TAG_PAPER_NAME = 9,
        TAG_PAPER_QUESTION = 10,  // + question index
        TAG_PAPER_MARK = 21,      // + question index
        TAG_PAPER_SCORE = 33,
        TAG_PAPER_LINE = 34,
        TAG_MEDAL_INNER = 40,
        TAG_MEDAL_CAPTION = 41,
        TAG_MEDAL = 42,  // + index
        TAG_BUTTON_INNER = 48,
        TAG_BUTTON_STRIP = 49,
        TAG_BUTTON_ICON = 50,
        TAG_BUTTON_TITLE = 51,
        TAG_BUTTON_COLLAR = 52,
        TAG_BUTTON_MENU = 56,
        TAG_BUTTON_HOME = 57,
        TAG_BUTTON_LEVEL = 58,  // + level index 0..2
    };
    // Action tags.
    enum { ACTION_FADE = 2, ACTION_MOVE = 3, ACTION_STEP = 4 };

    static const engine::Vec2 NAME_POS;
    static const engine::Vec2 SCORE_POS;
    static const engine::Vec2 ANSWER_CENTER_POS[QUESTION_NUM];
    static constexpr float RESULT_GET_BELL_POS_Y = 100.f;
    static const engine::Vec2 RESULT_GET_BELL_TEXT_POS;
    static constexpr bool RESULT_GET_BELL_TEXT_SHOW_PREV = true;
    static constexpr bool RESULT_GET_BELL_TEXT_SHOW = true;
    static constexpr int COVER_OPACITY = 102;
    // How long a finished stage stays before the next one starts by itself.
    static constexpr float STAGE_HOLD_TIME = 1.0f;
    static const engine::Color3B DEFAULT_PANEL_COLOR;

    static GameResultLayer* create();
    static GameResultLayer* create(const S_RESULT_INPUT& input);
    bool initWithInput(const S_RESULT_INPUT& input);
    ~GameResultLayer() override;

    void setDelegate(GameResultLayerDelegate* delegate) { delegate_ = delegate; }
    GameResultLayerDelegate* getDelegate() const { return delegate_; }

    void createView();
    void onOpenAnimation();
    // Moves a beat character of the play screen onto this layer, keeping its
    // place on screen.
    void setCharacter(engine::Node* character, int side);

    // --- step machine
    using Step = void (GameResultLayer::*)();
    void setNextAnimation(Step step, bool autoRun, float delay) {
        step_.set(this, step, autoRun, delay);
    }
    bool onNextAnimation() { return step_.run(this); }
    bool hasPendingStep() const { return step_.isPending(); }
    Step getPendingStep() const { return step_.get(); }

    void openScore();
    void openScore2();
    void openScoreEnd();
    void openScoreDouble();
    void openScoreDoubleEnd();
    void openCongraturation();
    void openCongraturation2();
    void openCongraturationEnd();
    void openMedal();
    void openMedalEnd();
    void closeMedal();
    void closeMedalEnd();
    void openStory();
    void openStoryEnd();
    void openButton();
    void openButtonEnd();

    void onTapNextGame1(engine::Ref* sender);
    void onTapNextGame2(engine::Ref* sender);
    void onTapNextGame3(engine::Ref* sender);
    void onTapHome(engine::Ref* sender = nullptr);

    // The story event layer closed.
    void eventLayerDidCloseEventLayer(engine::Node* eventLayer);
    void OnAnimSectionEnd(int id, const std::string& name) override;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

    // --- state, for the game scene and tests
    const S_RESULT_INPUT& getInput() const { return input_; }
    const S_ANSWER& getAnswer(int side) const { return answers_[side == 1 ? 1 : 0]; }
    bool isNewMedal() const { return newMedal_; }
    bool isStoryPending() const { return storyPending_; }
    bool isButtonsShown() const { return buttonsShown_; }
    bool isClosing() const { return closing_; }
    int getMangaNumber() const { return mangaNumber_; }
    const std::string& getMangaSectionName() const { return mangaSectionName_; }
    bool isMangaStarted() const { return mangaStarted_; }
    int getMedalCount() const { return medalCount_; }

protected:
    GameResultLayer() = default;

private:
    void createViewPlay();
    void createViewTap();
    engine::Node* createPaper(int nameNumber, const S_ANSWER& answer, int z, int tag,
                              engine::Node* parent);
    float createPaperAnimation(engine::Node* paper, const S_ANSWER& answer, float t,
                               bool withSound);
    void createPaperAnimationEnd(engine::Node* paper);
    void createMenu();
    void popNode(engine::Node* node);
    void finishNode(engine::Node* node, const engine::Vec2& place, uint8_t opacity);
    // The step after the paper or the congratulation.
    Step stepAfterScore() const;

    void onCallPlayManga();
    void onCallCheckSE();
    void onCallTestResultSE();
    void onCallGameResultSE();
    void onCallBellSE();
    void playSE(int slot);
    void close();

    GameResultLayerDelegate* delegate_ = nullptr;
    S_RESULT_INPUT input_;
    S_ANSWER answers_[2];
    bool newMedal_ = false;
    bool storyPending_ = false;
    bool buttonsShown_ = false;
    bool closing_ = false;
    util::PendingStep<GameResultLayer> step_{ACTION_STEP};
    int mangaNumber_ = -1;
    std::string mangaSectionName_;
    bool mangaStarted_ = false;
    int medalCount_ = 0;
    bool storyShown_ = false;
    engine::Vec2 paperPlace_[2];
    engine::Vec2 characterPlace_[2];
    engine::Vec2 buttonPanelPlace_;
    std::vector<std::string> loadedAnimations_;
    std::vector<engine::Texture2D*> retainedTextures_;
};

}  // namespace game
