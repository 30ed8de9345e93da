/*
 * Builds a copy of a song's window with a delete button on it and turns the player's touch into a
 * yes or cancel answer. initWithMusic prepares the hidden copy, openAnimation shows it, and
 * didOpen then clears busy_ and starts the wobble. onYes and cancel both go through closeAnimation
 * before they tell the delegate, and didClose takes the layer out of the scene. The flags busy_,
 * opened_ and closing_ gate every step, so openAnimation must have run and finished before an
 * answer counts.
 */
#include "music_select/select/dialog/ConfirmDelete.h"

#include "engine/actions/actions.h"
#include "engine/menu/menu.h"
#include "engine/sprites/sprite.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/select/scroll/MusicWindowCell.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;
using preinstall::PreinSound;

namespace {

constexpr float DELETE_OPEN_TIME = 0.1f;
constexpr float DELETE_CLOSE_TIME = 0.15f;

}  // namespace

ConfirmDelete* ConfirmDelete::create(int musicId) {
    auto* dialog = new ConfirmDelete();
    return engine::finishCreate(dialog, dialog->initWithMusic(musicId));
}

bool ConfirmDelete::initWithMusic(int musicId) {
    if (!engine::Layer::init()) {
        return false;
    }
    setName("ConfirmDelete");
    musicId_ = musicId;
    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(DIALOG_TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);

    // The same window as in the scroll, in the song's genre, without a stamp.
    ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId);
    // A song the catalogue does not know gets genre -1.
    engine::Node* window = MusicWindowCell::create(musicId, music ? music->data.genre : -1,
                                                   MusicWindowCell::STAMP_NONE);
    if (!window) {
        return false;
    }
    addChild(window, TAG_WINDOW, TAG_WINDOW);
    const engine::Size size = window->getContentSize();
    engine::MenuItemSprite* remove =
        util::UI_Macro::createButton("close.png", TAG_DELETE, this, &ConfirmDelete::onYes);
    engine::Menu* menu = engine::Menu::create(remove);
    menu->setPosition(Vec2(0.f, 0.f));
    if (remove) {
        remove->setPosition(Vec2(size.width, size.height));
    }
    window->addChild(menu, 10, TAG_MENU);
    // Stays hidden until openAnimation supplies the place and scale; otherwise the copy would show
    // at its default position first.
    window->setVisible(false);
    return true;
}

// Works once per dialog, because opened_ is not reset. The copy starts at nine tenths of the
// wanted scale: for 0.8 it grows from 0.72 to 0.8 in 0.1 s.
void ConfirmDelete::openAnimation(const Vec2& point, float scale) {
    if (busy_ || opened_ || closing_) {
        return;
    }
    busy_ = true;
    opened_ = true;
    scale_ = scale;
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DIALOG_OPEN);
    engine::Node* window = getChildByTag(TAG_WINDOW);
    window->setVisible(true);
    window->setPosition(point);
    window->setScale(scale * 0.9f);
    window->runAction(
        engine::Sequence::create(engine::ScaleTo::create(DELETE_OPEN_TIME, scale),
                                 engine::CallFunc::create(this, &ConfirmDelete::didOpen)));
}

void ConfirmDelete::didOpen() {
    busy_ = false;
    startWobble();
}

// Three endless loops run together with periods of 0.32 s (tilt), 0.46 s (vertical) and 0.48 s
// (horizontal), so the shake does not visibly repeat. The moves in each loop add up to zero, which
// keeps the copy from drifting away from its point.
void ConfirmDelete::startWobble() {
    engine::Node* window = getChildByTag(TAG_WINDOW);
    window->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::RotateTo::create(0.08f, 1.5f), engine::RotateTo::create(0.16f, -1.f),
        engine::RotateTo::create(0.08f, 0.f))));
    window->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.12f, Vec2(0.f, 1.f)),
                                 engine::MoveBy::create(0.1f, Vec2(0.f, -1.f)),
                                 engine::MoveBy::create(0.15f, Vec2(0.f, 1.f)),
                                 engine::MoveBy::create(0.09f, Vec2(0.f, -1.f)))));
    window->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveBy::create(0.09f, Vec2(1.f, 0.f)),
                                 engine::MoveBy::create(0.11f, Vec2(-1.f, 0.f)),
                                 engine::MoveBy::create(0.13f, Vec2(1.f, 0.f)),
                                 engine::MoveBy::create(0.15f, Vec2(-1.f, 0.f)))));
}

void ConfirmDelete::closeAnimation() {
    if (busy_ || closing_) {
        return;
    }
    busy_ = true;
    closing_ = true;
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DIALOG_CLOSE);
    engine::Node* window = getChildByTag(TAG_WINDOW);
    // The endless loops must stop before the shrink, and since they may stop in mid-tilt the
    // rotation is put back to 0.
    window->stopAllActions();
    window->setRotation(0.f);
    window->runAction(
        engine::Sequence::create(engine::ScaleTo::create(DELETE_CLOSE_TIME, 0.f),
                                 engine::CallFunc::create(this, &ConfirmDelete::didClose)));
}

void ConfirmDelete::didClose() {
    busy_ = false;
    // This runs from an action on the child window, so the extra reference keeps the layer alive
    // through the removal; autorelease gives it back later.
    retain();
    removeFromParent();
    autorelease();
}

void ConfirmDelete::onYes(engine::Ref*) {
    if (busy_ || closing_ || !opened_) {
        return;
    }
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DIALOG_BUTTON);
    closeAnimation();
    if (delegate_) {
        delegate_->confirmDialogYes(this);
    }
}

void ConfirmDelete::cancel() {
    if (busy_ || closing_ || !opened_) {
        return;
    }
    closeAnimation();
    if (delegate_) {
        delegate_->confirmDialogCancel(this);
    }
}

// Claiming the touch is what lets onTouchEnded receive its end and cancel.
bool ConfirmDelete::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void ConfirmDelete::onTouchEnded(engine::Touch*, engine::Event*) {
    cancel();
}

void ConfirmDelete::keyBackClicked() {
    cancel();
}

}  // namespace music_select
