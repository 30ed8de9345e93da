/*
 * Runs a picture overlay from opening to closing. playEffect builds a dimming layer and a
 * container through rebuild, fills the container through addPicture and pops it in. The close
 * button, a touch released outside the picture and the back key meet in onClose, where closing_
 * lets one close through. beginClose stores the record and starts the fade, and after the closing
 * animation finishClose detaches the overlay and calls the delegate.
 */
#include "game/play/field/GameTutorialImage.h"

#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/layers/layer_rgba.h"
#include "engine/menu/menu.h"
#include "engine/platform/user_default.h"
#include "engine/sprites/sprite.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;

// Indexed by SHOW_TYPE, so the order must follow that enum. The strings are the stored keys: with
// one changed, lessons already seen would read as unseen.
const char* const GameTutorialImage::g_SaveKey[SHOW_TYPE_NUM] = {
    "kUD_TUTORIAL_GAME_START_TAP",
    "kUD_TUTORIAL_GAME_START_GAME",
};

GameTutorialImage* GameTutorialImage::create() {
    auto* overlay = new GameTutorialImage();
    return engine::finishCreate(overlay, overlay->init());
}

bool GameTutorialImage::init() {
    if (!Layer::init()) {
        return false;
    }
    setName("GameTutorialImage");
    setContentSize(Director::getInstance()->getWinSize());
    // The game scene centres the overlay on the screen.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setTouchEnabled(true);
    setTouchMode(TouchMode::ONE_BY_ONE);
    setTouchPriority(-128);
    // onTouchBegan accepts the touches it is offered, and swallowing then keeps them from
    // listeners asked later.
    setSwallowsTouches(true);
    setKeypadEnabled(true);
    return true;
}

bool GameTutorialImage::isEndOpenTutolial(int type) {
    if (type < 0 || type >= SHOW_TYPE_NUM) {
        return false;
    }
    return UserDefault::getInstance()->getBoolForKey(g_SaveKey[type], false);
}

Node* GameTutorialImage::rebuild() {
    removeChildByTag(TAG_DIMMING);
    if (Node* old = getChildByTag(TAG_CONTAINER)) {
        // The old container may be running the sequence from onClose, whose last step is
        // finishClose; stopping it keeps that step from running.
        old->stopAllActions();
        removeChild(old);
    }
    const Size size = getContentSize();
    LayerColor* dimming = LayerColor::create(Color4B(0, 0, 0, 0), size.width, size.height);
    dimming->setPosition(0.f, 0.f);
    addChild(dimming, TAG_DIMMING, TAG_DIMMING);
    dimming->runAction(FadeTo::create(0.5f, DIMMING_OPACITY));

    LayerRGBA* container = LayerRGBA::create();
    container->ignoreAnchorPointForPosition(false);
    container->setAnchorPoint(Vec2(0.5f, 0.5f));
    container->setCascadeOpacityEnabled(true);
    container->setCascadeColorEnabled(true);
    container->setPosition(size.width / 2.f, size.height / 2.f);
    addChild(container, TAG_CONTAINER, TAG_CONTAINER);
    return container;
}

Node* GameTutorialImage::addPicture(Node* container, const char* name, int tag, bool withClose) {
    Sprite* picture = util::UI_Macro::createSprite(name, tag, container);
    if (!picture || !withClose) {
        return picture;
    }
    if (MenuItemSprite* close = util::UI_Macro::createButton("close.png", TAG_CLOSE, this,
                                                             &GameTutorialImage::onTapClose)) {
        const Size ps = picture->getContentSize();
        const Size bs = close->getContentSize();
        // Leaves 20 points between the button and the picture's top and right edges. A 400 x 300
        // picture with a 40 x 40 button puts its centre at (360, 260).
        close->setPosition(ps.width - 20.f - bs.width / 2.f, ps.height - 20.f - bs.height / 2.f);
        Menu* menu = Menu::createWithItem(close);
        menu->setPosition(0.f, 0.f);
        // Same priority as the overlay, registered after it: asked first.
        picture->addChild(menu, TAG_MENU, TAG_MENU);
    }
    return picture;
}

void GameTutorialImage::popIn(Node* node) {
    node->setScale(0.f);
    node->runAction(Sequence::create(ScaleTo::create(0.2f, 1.1f), ScaleTo::create(0.05f, 1.f)));
}

// Takes 0.25 seconds in total and returns the action unstarted, so that onClose can chain further
// steps to it.
FiniteTimeAction* GameTutorialImage::popOut() {
    return Sequence::create(ScaleTo::create(0.05f, 1.1f), ScaleTo::create(0.2f, 0.f));
}

void GameTutorialImage::playEffect(int type) {
    if (type < 0 || type >= SHOW_TYPE_NUM) {
        return;
    }
    showType_ = type;
    page_ = 0;
    Node* container = rebuild();
    if (Node* picture = addPicture(container, "tutorial_tap.png", TAG_PICTURE, true)) {
        const Size ps = picture->getContentSize();
        // The container takes the picture's size, so the bounds tested in onTouchEnded match the
        // picture.
        container->setContentSize(ps);
        picture->setPosition(ps.width / 2.f, ps.height / 2.f);
    }
    popIn(container);
}

void GameTutorialImage::beginClose() {
    closing_ = true;
    // showType_ stays -1 until playEffect accepts a type, and without a type there is no key to
    // write. The record is stored as the close begins, before the animation has ended.
    if (showType_ >= 0 && showType_ < SHOW_TYPE_NUM) {
        UserDefault::getInstance()->setBoolForKey(g_SaveKey[showType_], true);
        UserDefault::getInstance()->flush();
    }
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_CANCEL);
    if (Node* dimming = getChildByTag(TAG_DIMMING)) {
        // The opening fade may still be running toward DIMMING_OPACITY and would compete with this
        // one.
        dimming->stopAllActions();
        dimming->runAction(FadeTo::create(0.5f, 0));
    }
}

void GameTutorialImage::finishClose() {
    // Leaving the parent may drop the last reference, so the overlay holds itself until the
    // delegate has been called. No member may be touched after the release.
    retain();
    removeFromParentAndCleanup(true);
    if (delegate_) {
        delegate_->onCloseTutorial(this);
    }
    release();
}

void GameTutorialImage::onClose() {
    if (closing_) {
        return;
    }
    beginClose();
    if (Node* container = getChildByTag(TAG_CONTAINER)) {
        container->stopAllActions();
        container->runAction(
            Sequence::create(popOut(), DelayTime::create(0.5f),
                             CallFunc::create(this, &GameTutorialImage::finishClose)));
    } else {
        // Matches the timing of the other branch: 0.25 seconds of popOut plus the 0.5 delay.
        runAction(Sequence::create(DelayTime::create(0.75f),
                                   CallFunc::create(this, &GameTutorialImage::finishClose)));
    }
}

void GameTutorialImage::onTapClose(Ref* /*sender*/) {
    onClose();
}

bool GameTutorialImage::onTouchBegan(Touch* /*touch*/, Event* /*event*/) {
    return true;
}

void GameTutorialImage::onTouchEnded(Touch* touch, Event* /*event*/) {
    Node* container = getChildByTag(TAG_CONTAINER);
    if (!container) {
        onClose();
        return;
    }
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    const Vec2& c = container->getPosition();
    const Size& s = container->getContentSize();
    // Uses the container's unscaled size, so the pop animation does not alter the bounds. A 400 x
    // 300 container at (480, 320) covers x 280 to 680 and y 170 to 470, edges included.
    const bool inside = p.x >= c.x - s.width / 2.f && p.x <= c.x + s.width / 2.f &&
                        p.y >= c.y - s.height / 2.f && p.y <= c.y + s.height / 2.f;
    if (!inside) {
        onClose();
    }
}

void GameTutorialImage::keyBackClicked() {
    onClose();
}

}  // namespace game
