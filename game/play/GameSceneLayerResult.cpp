// The end of the song, the result and its reports, and leaving for the next
// game or home.

#include <cstdio>

#include "app/services/GameServices.h"
#include "engine/actions/actions.h"
#include "engine/base/log.h"
#include "engine/layers/layer_color.h"
#include "engine/platform/user_default.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameScene.h"
#include "game/play/GameSceneLayer.h"
#include "game/play/GameStatus.h"
#include "game/play/PlaySceneHelpers.h"
#include "util/SoundManager.h"

namespace game {

namespace {

std::string num(int v) {
    return std::to_string(v);
}

// Reports go to the web services entry; the default keeps them unsent.
void send(const GameServerCall& call) {
    // Without a server entry the call is dropped silently, so callers need no check of their own.
    if (const auto& server = GameServices::current().server) {
        server->send(call);
    }
}

}  // namespace

// Called by gameUpdate once the music time has passed the song's duration. It takes one of three
// ways out: the timing setting opens its own menu, a tutorial goes straight to the result screen,
// and a normal game is scored first.
void GameSceneLayer::onSongEnd() {
    GameStatus* status = GameStatus::getInstance();
    play_helpers::setKeepScreenOn(false);
    playing_ = false;
    ended_ = true;
    if (status->timingSetting) {
        openSettingEndMenu();
        return;
    }
    // A tutorial game skips calcResult, so it changes no stored best and sends no result report.
    // The flag is flushed at once so that it outlasts the app being closed.
    if (status->tutorial) {
        engine::UserDefault::getInstance()->setBoolForKey(KEY_TUTORIAL_STORY_END, true);
        engine::UserDefault::getInstance()->flush();
        onOpenResult();
        return;
    }
    calcResult();
    const bool twoPlayerPlay = status->getGameType() == GameDefine::GAME_TYPE_PLAY &&
                               status->playerType == GameDefine::GAME_PLAYER_2P;
    if (twoPlayerPlay) {
        for (int barTag : {TAG_BOTTOM_BAR, TAG_TOP_BAR}) {
            engine::Node* bar = getChildByTag(barTag);
            if (!bar) {
                continue;
            }
            // Mirrored across the bar, so that the result screen's papers
            // leave each player's character in view.
            const float width = bar->getContentSize().width;
            // A character at x = 200 in a bar 1000 wide moves to 1000 - 200 = 800, at the same
            // height.
            for (engine::Node* child : bar->getChildren()) {
                if (child->getTag() == TAG_CHARACTER) {
                    const engine::Vec2 p = child->getPosition();
                    child->runAction(engine::MoveTo::create(0.3f, engine::Vec2(width - p.x, p.y)));
                }
            }
        }
        // The 0.4 second wait outlasts the 0.3 second move, so the characters have arrived before
        // onOpenResult hands them to the result screen.
        scheduleOnce([this](float) { onOpenResult(); }, "open_result", 0.4f);
    } else {
        onOpenResult();
    }
}

// Compares this game with the stored best, updates the store and reports the result. It has to run
// before onOpenResult, so that previousResult is in GameStatus when the result screen is built.
void GameSceneLayer::calcResult() {
    GameStatus* status = GameStatus::getInstance();
    GameServices& services = GameServices::current();
    GameResultStore* best = services.results.get();
    const int musicId = status->getMusicID();
    const int difficulty = status->difficulty;
    // Copied before the update below, so previousResult_ keeps the best from before this game.
    // With no store the default values stand in and improved stays false.
    const GameResultStore::S_BEST stored =
        best ? best->get(musicId, difficulty) : GameResultStore::S_BEST{};
    const auto storedPlay = static_cast<GameDefine::GAME_RESULT_TYPE>(stored.playResult);
    const auto storedTap = static_cast<GameDefine::GAME_RESULT_TYPE>(stored.tapResult);
    const GameDefine::GAME_RESULT_TYPE state = status->getResultState();
    bool improved = false;
    if (status->getGameType() == GameDefine::GAME_TYPE_PLAY) {
        previousResult_ = storedPlay;
        const int score = status->getGameScore();
        improved = best && best->updateGameResult(musicId, difficulty, state, score);
        // The level is sent counting from 1, so difficulty 0 goes out as 1. getGameResultValue
        // takes the tap result first and the play result second: this game's state fills the place
        // of its own mode and the stored best fills the other. The type is 2 for play mode and 1
        // for tap mode, which sends a score of 0.
        saveToServerGameResult(musicId, difficulty + 1,
                               GameDefine::getGameResultValue(storedTap, state), score, 2);
    } else {
        previousResult_ = storedTap;
        improved = best && best->updateTapResult(musicId, difficulty, state);
        saveToServerGameResult(musicId, difficulty + 1,
                               GameDefine::getGameResultValue(state, storedPlay), 0, 1);
    }
    // The catalogue is recalculated only when the store reports an improvement, since otherwise
    // its input has not changed.
    if (improved && services.catalogue) {
        services.catalogue->calcGameResult();
    }
    status->previousResult = previousResult_;
    getInformationFromServer();
}

void GameSceneLayer::onOpenResult() {
    // The tag doubles as the sign that a result is open: it prevents a second screen here and
    // makes keyBackClicked ignore the Back key.
    if (getChildByTag(TAG_RESULT)) {
        return;
    }
    GameResultLayer* result = GameResultLayer::create();
    if (!result) {
        engine::log("GameSceneLayer: the result screen could not be built");
        return;
    }
    result->setDelegate(this);
    addChild(result, 16, TAG_RESULT);
    // The order matters: the layer is attached and its view built before the characters are handed
    // over, and the opening animation starts after that.
    result->createView();
    GameStatus* status = GameStatus::getInstance();
    if (status->getGameType() == GameDefine::GAME_TYPE_PLAY &&
        status->playerType == GameDefine::GAME_PLAYER_2P) {
        int side = 0;
        for (int barTag : {TAG_BOTTOM_BAR, TAG_TOP_BAR}) {
            if (engine::Node* bar = getChildByTag(barTag)) {
                if (engine::Node* character = bar->getChildByTag(TAG_CHARACTER)) {
                    result->setCharacter(character, side);
                }
            }
            // Counted even when a bar or character is missing, so the bottom bar stays side 0 and
            // the top bar side 1.
            ++side;
        }
    }
    result->onOpenAnimation();
    if (GameServices::current().onResultOpened) {
        GameServices::current().onResultOpened();
    }
}

void GameSceneLayer::saveToServerGameResult(int musicId, int level, int status, int score,
                                            int type) {
    send({GameServerCall::API_GAME_RESULT,
          "save to server Game Result",
          {{"content_id", num(musicId)},
           {"level", num(level)},
           {"status", num(status)},
           {"score", num(score)},
           {"type", num(type)}}});
}

// Builds the play log entry for a game, with the same type values as the result report. The two
// extra values are added only where they apply.
void GameSceneLayer::saveToServerPlaylog(int musicId, bool isStart, int difficulty, int gameType) {
    GameServerCall call{GameServerCall::API_LOG_PLAY,
                        "save to server Game Result playlog",
                        {{"content_id", num(musicId)},
                         {"is_start", isStart ? "1" : "0"},
                         {"type", gameType == GameDefine::GAME_TYPE_PLAY ? "2" : "1"}}};
    // A difficulty outside easy to hard leaves out both extra values. Within the range it is sent
    // counting from 1, so 1 goes out as 2.
    if (difficulty >= GameDefine::GAME_DIFFICULTY_EASY &&
        difficulty <= GameDefine::GAME_DIFFICULTY_HARD) {
        call.params.push_back({"extra_val_01", num(difficulty + 1)});
        const GameResultStore* best = GameServices::current().results.get();
        // The combined best is added only if the store has an entry for this song and difficulty,
        // so a missing record is not sent as a real result.
        if (best && best->has(musicId, difficulty)) {
            const GameResultStore::S_BEST b = best->get(musicId, difficulty);
            call.params.push_back(
                {"extra_val_02", num(GameDefine::getGameResultValue(b.tapResult, b.playResult))});
        }
    }
    send(call);
}

// Sends its request at most once per layer, however often it is called.
void GameSceneLayer::getInformationFromServer() {
    if (informationRequested_) {
        return;
    }
    informationRequested_ = true;
    send({GameServerCall::API_HANDLER, "AppLink Download", {{"location", "4"}}});
}

// Saves the clock's current latency under the key createView reads, so the next game starts with
// it.
void GameSceneLayer::storeLatency() {
    engine::UserDefault* ud = engine::UserDefault::getInstance();
    ud->setFloatForKey(KEY_SOUND_DEVICE_MARGIN_TIME, clock_.latency());
    ud->flush();
}

// Leaves for the home scene, from the result screen or from the menu during play. Unlike a retry,
// it drops the chart, as no further game follows.
void GameSceneLayer::onResultTapHome() {
    if (switch_.pending()) {
        return;  // a second button while the next scene loads
    }
    // gameUpdate keeps running until the scenes are switched, so playing_ is cleared first to keep
    // onSongEnd from firing meanwhile.
    playing_ = false;
    onMusicEnd();
    GameStatus* status = GameStatus::getInstance();
    GameMusicDataManager::getInstance()->deleteMusicData(status->getMusicID(),
                                                         status->getDataLevel());
    storeLatency();
    onNextScene(GameServices::current().homeScene());
}

// Shared last step of retry and next difficulty. The latency, looks and difficulty must be settled
// before GameScene::create, which builds its preload lists from the current settings.
void GameSceneLayer::startNewGame() {
    storeLatency();
    if (GameServices::current().chooseRandomLooks) {
        GameServices::current().chooseRandomLooks();
    }
    onNextScene(GameScene::create());
}

// Plays the same song and difficulty again. The chart is neither deleted nor loaded, because the
// new game uses the one already in the manager.
void GameSceneLayer::onResultRetry() {
    if (switch_.pending()) {
        return;  // a second button while the next scene loads
    }
    playing_ = false;
    onMusicEnd();
    GameStatus* status = GameStatus::getInstance();
    saveToServerPlaylog(status->getMusicID(), true, status->difficulty, status->getGameType());
    startNewGame();
}

// Starts the same song at another difficulty, given as 0, 1 or 2 by the three next-game buttons.
void GameSceneLayer::onResultNextDifficulty(int difficulty) {
    if (switch_.pending()) {
        return;  // a second button while the next scene loads
    }
    playing_ = false;
    onMusicEnd();
    GameStatus* status = GameStatus::getInstance();
    // Written before getDataLevel is read and the new scene is created, so both work from the new
    // difficulty.
    status->difficulty = static_cast<GameDefine::GAME_DIFFICULTY_TYPE>(difficulty);
    GameMusicDataManager::getInstance()->loadMusicData(status->getMusicID(),
                                                       status->getDataLevel());
    // Logged with the new difficulty, so an attached best result belongs to the game about to
    // start and not to the one just left.
    saveToServerPlaylog(status->getMusicID(), true, difficulty, status->getGameType());
    startNewGame();
}

}  // namespace game
