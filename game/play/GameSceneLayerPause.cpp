// Pause and resume, the Back key, device pause and the switch to the next
// scene.

#include "app/transition/BaseCoverColorLayer.h"
#include "app/transition/GameNextSceneBlancScene.h"
#include "engine/director/director.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameSceneLayer.h"
#include "game/play/GameStatus.h"
#include "game/play/PlaySceneHelpers.h"
#include "util/AbsoluteTime.h"
#include "util/SoundManager.h"

namespace game {

void GameSceneLayer::onPause() {
    if (pauseCount_ != 0) {
        return;
    }
    GameStatus::getInstance()->paused = true;
    clock_.pause(util::AbsoluteTime::nowSeconds());
    if (clock_.bgmStarted() && clock_.bgmPlaying()) {
        util::SoundManager::getInstance()->pauseBgm();
    }
    pauseCount_ = 1;
}

void GameSceneLayer::onResume() {
    pauseCount_ -= 1;
    if (pauseCount_ != 0) {
        // A resume without a pause is undone rather than left to swallow the next pause.
        if (pauseCount_ < 0) {
            pauseCount_ = 0;
        }
        return;
    }
    GameStatus::getInstance()->paused = false;
    if (clock_.bgmStarted() && clock_.bgmPlaying()) {
        util::SoundManager::getInstance()->resumeBgm();
    }
    clock_.resume(util::AbsoluteTime::nowSeconds());
}

void GameSceneLayer::keyBackClicked() {
    if (switch_.pending() || getChildByTag(TAG_TUTORIAL) || getChildByTag(TAG_RESULT)) {
        return;
    }
    if (GameStatus::getInstance()->timingSetting || GameStatus::getInstance()->menuHidden) {
        return;
    }
    // The page-corner menu toggles; opening it pauses the game.
    if (menu_) {
        if (menu_->isOpen()) {
            menu_->closeMenu();
        } else {
            menu_->openMenu();
        }
    }
}

void GameSceneLayer::onTapMenuButton(int buttonType) {
    if (switch_.pending()) {
        return;
    }
    if (buttonType == GameMenuOverlay::BUTTON_HOME) {
        util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_CANCEL);
        onResultTapHome();
    } else if (buttonType == GameMenuOverlay::BUTTON_RESTART) {
        util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_CANCEL);
        onResultRetry();
    }
}

void GameSceneLayer::onMusicEnd() {
    if (clock_.bgmStarted() && clock_.bgmPlaying()) {
        util::SoundManager::getInstance()->stopBgm(0.5f, false);
    }
}

void GameSceneLayer::onPauseDevice() {
    playing_ = false;
    if (clock_.bgmStarted()) {
        clock_.clearBgm();
        util::SoundManager::getInstance()->stopBgm(0.f, false);
    }
    GameStatus* status = GameStatus::getInstance();
    GameMusicDataManager::getInstance()->deleteMusicData(status->getMusicID(),
                                                         status->getDataLevel());
    if (!switch_.pending()) {
        unschedule(&GameSceneLayer::gameUpdate);
        engine::Director::getInstance()->replaceScene(GameNextSceneBlancScene::create());
    }
}

void GameSceneLayer::onNextScene(SceneWithPreload* scene) {
    if (!switch_.request(scene)) {
        return;
    }
    // The full-window cover swallows every touch while the next scene loads,
    // ahead of the menus (it is registered after them at their priority), so
    // no button under it can start a second switch.
    if (BaseCoverColorLayer* cover = BaseCoverColorLayer::create()) {
        cover->setContentSize(getContentSize());
        addChild(cover, 1000);
    }
    switch_.setBeforeSwitch([] { play_helpers::setKeepScreenOn(false); });
    schedule(&GameSceneLayer::waitLoadScene);
}

void GameSceneLayer::waitLoadScene(float) {
    if (switch_.poll()) {
        unschedule(&GameSceneLayer::waitLoadScene);
    }
}

}  // namespace game
