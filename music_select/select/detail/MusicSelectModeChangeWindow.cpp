/*
 * Shows a modal window in which the player picks game type 0 or 1. After create, openAnimation
 * grows the body and didOpen unlocks the buttons; a pick goes through choose, which stores the
 * type in MusicSelectStatus and starts closeAnimation, and didClose removes the window and tells
 * the delegate. The flags busy_ and closing_ keep picks out during both animations. The Back key
 * does not close the window but asks whether to exit, and a yes is passed on to the delegate.
 */
#include "music_select/select/detail/MusicSelectModeChangeWindow.h"

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu.h"
#include "engine/sprites/sprite.h"
#include "music_select/select/MusicSelectStatus.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;
using preinstall::PreinSound;

namespace {

// The children are placed in this space: its centre is x 160, which puts the two mode buttons at
// 85 and 235.
const engine::Size WINDOW_SIZE(320.f, 420.f);
constexpr float WINDOW_OPEN_TIME = 0.25f;
constexpr float WINDOW_CLOSE_TIME = 0.2f;

// A mode choice: its icon with its caption below, as one button.
engine::MenuItemSprite* modeButton(const char* icon, const char* caption, int tag,
                                   MusicSelectModeChangeWindow* target,
                                   void (MusicSelectModeChangeWindow::*callback)(engine::Ref*)) {
    // No icon means no button, so callers must expect null; a missing caption only leaves the
    // button without text.
    engine::MenuItemSprite* item = util::UI_Macro::createButton(icon, tag, target, callback);
    if (!item) {
        return nullptr;
    }
    const engine::Size size = item->getContentSize();
    if (engine::Sprite* text = util::UI_Macro::createSprite(caption, 1, item)) {
        // Puts the caption's top edge on the icon's bottom edge: a caption 30 high is centred at
        // -15 and spans -30 to 0.
        text->setPosition(Vec2(size.width / 2.f, -text->getContentSize().height / 2.f));
    }
    return item;
}

}  // namespace

MusicSelectModeChangeWindow* MusicSelectModeChangeWindow::create() {
    auto* window = new MusicSelectModeChangeWindow();
    return engine::finishCreate(window, window->init());
}

bool MusicSelectModeChangeWindow::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    setName("MusicSelectModeChangeWindow");
    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(DIALOG_TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    engine::LayerColor* body = engine::LayerColor::create(engine::Color4B(255, 250, 230, 255),
                                                          WINDOW_SIZE.width, WINDOW_SIZE.height);
    body->ignoreAnchorPointForPosition(false);
    body->setAnchorPoint(Vec2(0.5f, 0.5f));
    body->setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    // Lets the FadeOut in closeAnimation reach the body's children and not just its background.
    body->setCascadeOpacityEnabled(true);
    addChild(body, TAG_BODY, TAG_BODY);

    const float cx = WINDOW_SIZE.width / 2.f;
    // The collar is drawn as two mirrored halves along the top edge.
    for (int side = 0; side < 2; ++side) {
        if (engine::Sprite* collar = util::UI_Macro::createSprite("collar.png", 0, -1, body)) {
            const float w = collar->getContentSize().width;
            collar->setScaleX(side == 0 ? 1.f : -1.f);
            // Each half is shifted by half its width so that they meet in the middle: at width 100
            // the centres are 110 and 210, and the halves touch at 160.
            collar->setPosition(Vec2(cx + (side == 0 ? -w / 2.f : w / 2.f), WINDOW_SIZE.height));
        }
    }
    if (engine::Sprite* title =
            util::UI_Macro::createSprite("title_modochange.png", TAG_TITLE, body)) {
        title->setPosition(Vec2(cx, WINDOW_SIZE.height - 50.f));
    }
    if (engine::Sprite* face = util::UI_Macro::createSprite("face_3.png", TAG_FACE, body)) {
        face->setPosition(Vec2(cx - 40.f, WINDOW_SIZE.height - 120.f));
    }
    if (engine::Sprite* medal = util::UI_Macro::createSprite("medal_gold.png", TAG_MEDAL, body)) {
        // As large as the face beside it.
        medal->setScale(2.f);
        medal->setPosition(Vec2(cx + 40.f, WINDOW_SIZE.height - 120.f));
    }
    engine::MenuItemSprite* tap = modeButton("icon_tapmode.png", "text_tap.png", TAG_TAP, this,
                                             &MusicSelectModeChangeWindow::onButtonTap);
    engine::MenuItemSprite* game = modeButton("icon_rhythmmode.png", "text_play.png", TAG_GAME,
                                              this, &MusicSelectModeChangeWindow::onButtonGame);
    engine::Menu* menu = engine::Menu::create(tap, game);
    // With the menu at the body's origin, the item positions below are body coordinates.
    menu->setPosition(Vec2(0.f, 0.f));
    if (tap) {
        tap->setPosition(Vec2(cx - 75.f, 150.f));
    }
    if (game) {
        game->setPosition(Vec2(cx + 75.f, 150.f));
    }
    body->addChild(menu, TAG_MENU, TAG_MENU);
    return true;
}

void MusicSelectModeChangeWindow::openAnimation() {
    if (busy_ || closing_) {
        return;
    }
    // Stays set until didOpen, so a tap on a button that is still growing chooses nothing.
    busy_ = true;
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DIALOG_OPEN);
    engine::Node* body = getChildByTag(TAG_BODY);
    body->setScale(0.f);
    body->runAction(engine::Sequence::create(
        engine::EaseBackOut::create(engine::ScaleTo::create(WINDOW_OPEN_TIME, 1.f)),
        engine::CallFunc::create(this, &MusicSelectModeChangeWindow::didOpen)));
}

void MusicSelectModeChangeWindow::didOpen() {
    busy_ = false;
}

void MusicSelectModeChangeWindow::closeAnimation() {
    if (closing_) {
        return;
    }
    busy_ = true;
    // Set once and not cleared here, so a repeated call returns early and the delegate hears of
    // the closing only once.
    closing_ = true;
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DIALOG_CLOSE);
    engine::Node* body = getChildByTag(TAG_BODY);
    // Also drops an opening that is still running; its didOpen would otherwise clear busy_ during
    // the closing.
    body->stopAllActions();
    body->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(WINDOW_CLOSE_TIME, 0.f),
                              engine::FadeOut::create(WINDOW_CLOSE_TIME)),
        engine::CallFunc::create(this, &MusicSelectModeChangeWindow::didClose)));
}

void MusicSelectModeChangeWindow::didClose() {
    // Removal from the parent may release the last reference, so the window holds itself until the
    // delegate has been called. The autorelease below balances this and puts the release off until
    // the pool is drained, after this method has returned.
    retain();
    removeFromParent();
    if (delegate_) {
        delegate_->modeChangeWindowDidClose(this);
    }
    autorelease();
}

void MusicSelectModeChangeWindow::choose(int gameType) {
    // An open exit question blocks the choice too; it is recognised by its tag among the children.
    if (busy_ || closing_ || getChildByTag(TAG_EXIT)) {
        return;
    }
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DECIDE);
    // Stored before the closing starts, so the new type is in place when the delegate gets
    // modeChangeWindowDidClose.
    MusicSelectStatus::getInstance()->setGameType(gameType);
    closeAnimation();
}

void MusicSelectModeChangeWindow::onButtonTap(engine::Ref*) {
    choose(0);
}

void MusicSelectModeChangeWindow::onButtonGame(engine::Ref*) {
    choose(1);
}

bool MusicSelectModeChangeWindow::onTouchBegan(engine::Touch*, engine::Event*) {
    // Claims every touch, wherever it lands; together with swallowing, this keeps the layers
    // behind from reacting.
    return true;
}

void MusicSelectModeChangeWindow::keyBackClicked() {
    // The tag test allows one exit question at a time. busy_ is not tested, so Back also works
    // while the window is still opening.
    if (closing_ || getChildByTag(TAG_EXIT)) {
        return;
    }
    ConfirmExit* exit = ConfirmExit::create();
    exit->setDelegate(this);
    // Added to the window and not to the body, so the body's scaling and fading leave it alone.
    addChild(exit, TAG_EXIT, TAG_EXIT);
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    exit->openAnimation(Vec2(win.width / 2.f, win.height / 2.f));
}

void MusicSelectModeChangeWindow::confirmDialogYes(engine::Node*) {
    onExitYes();
}

// The window neither closes nor exits by itself here; what follows is up to the delegate, and
// without one nothing happens.
void MusicSelectModeChangeWindow::onExitYes() {
    if (delegate_) {
        delegate_->modeChangeWindowExitYes(this);
    }
}

}  // namespace music_select
