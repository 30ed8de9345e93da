// The timing-offset setting run: the player moves the offset in steps of
// 0.02 s while the song plays itself, then keeps it, plays again or leaves.

#include "app/services/GameServices.h"
#include "engine/actions/actions.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu.h"
#include "engine/menu/menu_item.h"
#include "engine/platform/user_default.h"
#include "engine/sprites/sprite.h"
#include "game/play/GameSceneLayer.h"
#include "game/play/GameStatus.h"
#include "game/play/PlaySceneHelpers.h"
#include "util/SoundManager.h"

namespace game {

// Handles the taps of a timing-setting run and opens the menu shown at its end. The minus and plus
// handlers move the count held by clock_, copy it to GameStatus and have the overlay's digits
// redrawn. The OK button of the overlay and that of the end menu share one handler, the only one
// here that writes the value to UserDefault. Restart and home go straight to the result screen's
// handlers, so a changed value then lives on in GameStatus alone.
void GameSceneLayer::onTapSettingMinus() {
    if (clock_.startSetting() <= SETTING_VALUE_MIN) {
        return;
    }
    clock_.shiftSetting(-1);
    GameStatus::getInstance()->startTimeSetting = clock_.startSetting();
    updateSettingNumber();
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_CANCEL);
}

void GameSceneLayer::onTapSettingPlus() {
    // The limit is tested before the shift, so at SETTING_VALUE_MAX a tap changes nothing and
    // makes no sound.
    if (clock_.startSetting() >= SETTING_VALUE_MAX) {
        return;
    }
    clock_.shiftSetting(+1);
    GameStatus::getInstance()->startTimeSetting = clock_.startSetting();
    updateSettingNumber();
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_DECIDE);
}

void GameSceneLayer::onTapSettingDecide() {
    // While switch_ is pending the tap is dropped whole: no sound, no save and no second request
    // to go home.
    if (switch_.pending()) {
        return;
    }
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_DECIDE);
    GameStatus* status = GameStatus::getInstance();
    if (status->timingSetting) {
        status->startTimeSetting = clock_.startSetting();
        engine::UserDefault* ud = engine::UserDefault::getInstance();
        ud->setIntegerForKey(KEY_GAME_SETTING_START_TIME, clock_.startSetting());
        // Flushed at once, before the scene is left, so that the stored value does not wait for
        // some later write.
        ud->flush();
    }
    onResultTapHome();
}

void GameSceneLayer::onTapSettingRestart() {
    // Asking for the "next" difficulty with the current one plays the same song again at the same
    // level.
    onResultNextDifficulty(GameStatus::getInstance()->difficulty);
}

void GameSceneLayer::onTapSettingHome() {
    onResultTapHome();
}

void GameSceneLayer::openSettingEndMenu() {
    const engine::Size size = getContentSize();
    // Starts fully transparent and fades to half dark in half a second. At 16 it lies over the
    // overlay's nodes, which the layer holds at 12 and 13, and under the end menu at 18.
    engine::LayerColor* cover = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    cover->setContentSize(size);
    cover->runAction(engine::FadeTo::create(0.5f, 127));
    addChild(cover, 16, TAG_RESULT);

    auto button = [this](const char* name, int tag, void (GameSceneLayer::*handler)()) {
        return play_helpers::makeButton(name, tag,
                                        [this, handler](engine::Ref*) { (this->*handler)(); });
    };
    engine::MenuItemSprite* restart =
        button("menu_restart.png", TAG_SETTING_RESTART, &GameSceneLayer::onTapSettingRestart);
    engine::MenuItemSprite* home =
        button("menu_home.png", TAG_SETTING_HOME, &GameSceneLayer::onTapSettingHome);
    engine::MenuItemSprite* ok =
        button("btn_ok.png", TAG_SETTING_OK, &GameSceneLayer::onTapSettingDecide);
    restart->setPosition(size.width / 2.f, size.height / 2.f - 75.f);
    home->setPosition(size.width / 2.f, size.height / 2.f + 75.f);
    if (settingMenu_) {
        // The new OK button lands exactly on the overlay's one. Copying the position works because
        // both menus sit at (0, 0) of this layer, so their items share its coordinates.
        if (engine::Node* overlayOk = settingMenu_->getChildByTag(TAG_SETTING_OK)) {
            ok->setPosition(overlayOk->getPosition());
            ok->setScale(overlayOk->getScale());
        }
        // The overlay's own buttons stop answering under the cover.
        settingMenu_->setEnabled(false);
    }
    engine::Menu* menu = engine::Menu::create(restart, home, ok);
    menu->setPosition(0.f, 0.f);
    addChild(menu, 18, TAG_SETTING_END_MENU);
    if (GameServices::current().onResultOpened) {
        GameServices::current().onResultOpened();
    }
}

}  // namespace game
