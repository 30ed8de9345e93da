#include "music_select/select/dialog/ConfirmDelete.h"

#include "engine/actions/actions.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu.h"
#include "engine/sprites/sprite.h"
#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;
using preinstall::PreinSound;

namespace {

constexpr float OPEN_TIME = 0.1f;
constexpr float CLOSE_TIME = 0.15f;

// The song window as the scroll shows it: the genre's colour, the collar
// and the song's icon and title once its pictures are loaded.
engine::Node* windowCopy(int musicId) {
    static const engine::Size SIZE(300.f, 72.f);
    ShopMusic* music = ShopMusicsManager::getInstance()->getMusic(musicId);
    const int genre = music ? music->data.genre : -1;
    engine::Color4B colour(0, 200, 250, 255);
    if (const GenreColorManager::S_GENRE* g = GenreColorManager::getInstance()->getGenre(genre)) {
        colour = engine::Color4B(g->r, g->g, g->b, 255);
    }
    engine::Node* window = engine::Node::create();
    window->setContentSize(SIZE);
    window->setAnchorPoint(Vec2(0.5f, 0.5f));
    engine::LayerColor* plate = engine::LayerColor::create(colour, SIZE.width, SIZE.height);
    window->addChild(plate, 1, 1);
    // The collar picture is the left half; the right half is it mirrored.
    for (int side = 0; side < 2; ++side) {
        if (engine::Sprite* collar = util::UI_Macro::createSprite("collar.png", 2, 2, window)) {
            const float w = collar->getContentSize().width;
            collar->setScaleX(side == 0 ? 1.f : -1.f);
            collar->setPosition(
                Vec2(SIZE.width / 2.f + (side == 0 ? -w / 2.f : w / 2.f), SIZE.height));
        }
    }
    if (music && music->isLoadedTexture()) {
        if (engine::Sprite* icon =
                util::UI_Macro::createSprite(music->getIconFileName(), 3, window)) {
            icon->setPosition(Vec2(SIZE.height / 2.f + 4.f, SIZE.height / 2.f));
        }
        if (engine::Sprite* title =
                util::UI_Macro::createSprite(music->getTitleFileName(), 4, window)) {
            title->setPosition(Vec2(SIZE.width / 2.f + SIZE.height / 2.f, SIZE.height / 2.f));
        }
    }
    return window;
}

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

    engine::Node* window = windowCopy(musicId);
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
    window->setVisible(false);
    return true;
}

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
        engine::Sequence::create(engine::ScaleTo::create(OPEN_TIME, scale),
                                 engine::CallFunc::create(this, &ConfirmDelete::didOpen)));
}

void ConfirmDelete::didOpen() {
    busy_ = false;
    startWobble();
}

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
    window->stopAllActions();
    window->setRotation(0.f);
    window->runAction(
        engine::Sequence::create(engine::ScaleTo::create(CLOSE_TIME, 0.f),
                                 engine::CallFunc::create(this, &ConfirmDelete::didClose)));
}

void ConfirmDelete::didClose() {
    busy_ = false;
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
