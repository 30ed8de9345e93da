/*
 * Draws the play mode as a looping picture and turns a tap into a change of the shared game type.
 * A tap only writes the opposite type to MusicSelectStatus; the picture follows when the status
 * calls back onChangeMusicSelectStatus, so changes made elsewhere take the same path. That
 * callback starts the switch animation, whose end starts the new mode's loop. While it runs,
 * switching_ makes further taps do nothing.
 */
#include "music_select/select/detail/MusicSelectModeChangeButton.h"

#include <cstdio>
#include <vector>

#include "engine/actions/actions.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;

namespace {

// The game type as the screens draw it: not chosen yet looks like play mode.
int shownType() {
    const int type = MusicSelectStatus::getInstance()->getGameType();
    return type == 0 ? 0 : 1;
}

std::vector<engine::SpriteFrame*> frames(const char* format, int mode) {
    std::vector<engine::SpriteFrame*> list;
    for (int i = 1; i <= MusicSelectModeChangeButton::FRAME_COUNT; ++i) {
        char name[48];
        if (mode < 0) {
            std::snprintf(name, sizeof name, format, i);
        } else {
            std::snprintf(name, sizeof name, format, mode, i);
        }
        if (engine::SpriteFrame* frame = util::UI_Macro::getSpriteFrame(name)) {
            list.push_back(frame);
        }
    }
    return list;
}

}  // namespace

MusicSelectModeChangeButton* MusicSelectModeChangeButton::create() {
    auto* button = new MusicSelectModeChangeButton();
    return engine::finishCreate(button, button->init());
}

MusicSelectModeChangeButton::~MusicSelectModeChangeButton() {
    // The status is a singleton that outlives the button, so it must not keep a pointer to it.
    MusicSelectStatus::getInstance()->deleteObserver(this);
}

bool MusicSelectModeChangeButton::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);

    shownMode_ = shownType();
    char name[32];
    std::snprintf(name, sizeof name, "btn_mode_%d_1.png", shownMode_);
    picture_ = util::UI_Macro::createSprite(name);
    // Without a picture the button still gets a size, because contains() tests touches against it.
    const engine::Size size = picture_ ? picture_->getContentSize() : engine::Size(96.f, 96.f);
    setContentSize(size);
    if (picture_) {
        picture_->setPosition(Vec2(size.width / 2.f, size.height / 2.f));
        addChild(picture_, TAG_PICTURE, TAG_PICTURE);
    }
    MusicSelectStatus::getInstance()->addObserver(
        this, static_cast<MusicSelectStatus::Callback>(
                  &MusicSelectModeChangeButton::onChangeMusicSelectStatus));
    defaultAnimation();
    return true;
}

void MusicSelectModeChangeButton::defaultAnimation() {
    if (!picture_) {
        return;
    }
    // Ends an earlier loop or switch animation, so that two never drive the picture together.
    picture_->stopAllActions();
    const std::vector<engine::SpriteFrame*> list = frames("btn_mode_%d_%d.png", shownMode_);
    if (list.empty()) {
        return;
    }
    picture_->setSpriteFrame(list.front());
    picture_->runAction(engine::RepeatForever::create(
        engine::Animate::create(engine::Animation::createWithSpriteFrames(list, LOOP_FRAME_TIME))));
}

void MusicSelectModeChangeButton::toggleMode() {
    if (switching_) {
        return;
    }
    // Any type other than 0 counts as 1 here, so a tap before a mode was chosen selects 0.
    MusicSelectStatus::getInstance()->setGameType(1 - shownType());
}

void MusicSelectModeChangeButton::toTapMode() {
    playSwitch(0);
}

void MusicSelectModeChangeButton::toGameMode() {
    playSwitch(1);
}

// Does not test switching_: a change that arrives mid-animation stops the running one, along with
// its pending didSwitch, and starts again towards the newer mode.
void MusicSelectModeChangeButton::playSwitch(int mode) {
    switching_ = true;
    shownMode_ = mode;
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_PLAY_MODE_TOGGLE);
    if (!picture_) {
        // With nothing to animate the switch ends at once; otherwise switching_ would stay true
        // and block every later tap.
        didSwitch();
        return;
    }
    picture_->stopAllActions();
    const std::vector<engine::SpriteFrame*> list = frames("btn_mode_%d.png", -1);
    if (list.empty()) {
        didSwitch();
        return;
    }
    picture_->runAction(engine::Sequence::create(
        engine::Animate::create(engine::Animation::createWithSpriteFrames(list, SWITCH_FRAME_TIME)),
        engine::CallFunc::create(this, &MusicSelectModeChangeButton::didSwitch)));
}

void MusicSelectModeChangeButton::didSwitch() {
    switching_ = false;
    defaultAnimation();
}

int MusicSelectModeChangeButton::onChangeMusicSelectStatus(
    MusicSelectStatus*, MusicSelectStatus::NOTIFICATION_TYPE type) {
    if (type != MusicSelectStatus::NOTIFICATION_CHANGE_GAME_TYPE) {
        return 0;
    }
    if (shownType() == 0) {
        toTapMode();
    } else {
        toGameMode();
    }
    return 0;
}

bool MusicSelectModeChangeButton::contains(engine::Touch* touch) const {
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const engine::Size& size = getContentSize();
    return p.x >= 0.f && p.y >= 0.f && p.x <= size.width && p.y <= size.height;
}

bool MusicSelectModeChangeButton::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isVisible() || !contains(touch)) {
        return false;
    }
    return true;
}

void MusicSelectModeChangeButton::onTouchEnded(engine::Touch* touch, engine::Event*) {
    // Lifting the finger outside the button cancels the tap.
    if (contains(touch)) {
        toggleMode();
    }
}

}  // namespace music_select
