/*
 * Shows a modal window with two mode buttons and a close button, and reports the choice to its
 * delegate once. Buttons, taps beside the window and the Back key all end in answer, which plays
 * the sound, starts the closing animation and then calls the delegate. busy_ blocks answers while
 * the window opens, and closed_ blocks them for good once it has begun to close. openAnimation is
 * to be called after the window was added to its parent; the window removes itself when the
 * closing animation ends.
 */
#include "music_select/select/MusicSelectHowtoWindow.h"

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu.h"
#include "engine/sprites/sprite.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using preinstall::PreinSound;

namespace {
// Just after the menus (-128), so its own buttons still take their taps and
// everything else under the window waits.
constexpr int TOUCH_PRIORITY = -127;
constexpr uint8_t DIM_OPACITY = 127;
constexpr int TAG_DIM = 10;
}  // namespace

MusicSelectHowtoWindow* MusicSelectHowtoWindow::create() {
    auto* w = new MusicSelectHowtoWindow();
    return engine::finishCreate(w, w->init());
}

bool MusicSelectHowtoWindow::init() {
    if (!Layer::init()) {
        return false;
    }
    setName("MusicSelectHowtoWindow");
    const engine::Size size = engine::Director::getInstance()->getVisibleSize();
    setContentSize(size);
    setTouchEnabled(true);
    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(TOUCH_PRIORITY);
    setKeypadEnabled(true);

    // Starts fully transparent; openAnimation fades it in and closeAnimation finds it again by its
    // tag.
    if (auto* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0))) {
        dim->setContentSize(size);
        addChild(dim, 0, TAG_DIM);
    }
    // The window: the cloud with the two modes side by side, each its icon
    // over its name, and the close button at the corner.
    auto* window = engine::Node::create();
    window->setContentSize(engine::Size(300.f, 240.f));
    // Centred, so that the opening and closing animations scale the window about its middle.
    window->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    window->setPosition(engine::Vec2(size.width / 2.f, size.height / 2.f));
    addChild(window, 1, TAG_WINDOW);
    if (engine::Sprite* cloud = util::UI_Macro::createSprite("cloud_small.png")) {
        cloud->setPosition(engine::Vec2(150.f, 120.f));
        const float w = cloud->getContentSize().width;
        // Fits the cloud to the window's 300 points: a picture 400 wide gets scale 0.75. A width
        // of 0 keeps scale 1 instead of dividing by zero.
        cloud->setScale(w > 0.f ? 300.f / w : 1.f);
        window->addChild(cloud, 0);
    }
    if (engine::Sprite* title = util::UI_Macro::createSprite("title_modochange.png")) {
        title->setPosition(engine::Vec2(150.f, 205.f));
        window->addChild(title, 1);
    }
    auto* tap = util::UI_Macro::createButton("icon_tapmode.png", TAG_TAP, this,
                                             &MusicSelectHowtoWindow::onButtonTap);
    auto* game = util::UI_Macro::createButton("icon_rhythmmode.png", TAG_GAME, this,
                                              &MusicSelectHowtoWindow::onButtonGame);
    auto* close = util::UI_Macro::createButton("btn_close.png", TAG_CLOSE, this,
                                               &MusicSelectHowtoWindow::onButtonClose);
    auto* menu = engine::Menu::create();
    // With the menu at the window's origin, the button positions below are window coordinates.
    menu->setPosition(engine::Vec2());
    window->addChild(menu, 2, TAG_MENU);
    // A button whose picture is missing is left out, and the window still opens without it.
    if (tap) {
        tap->setPosition(engine::Vec2(80.f, 120.f));
        menu->addChild(tap, 0, TAG_TAP);
    }
    if (game) {
        game->setPosition(engine::Vec2(220.f, 120.f));
        menu->addChild(game, 0, TAG_GAME);
    }
    if (close) {
        close->setPosition(engine::Vec2(280.f, 220.f));
        menu->addChild(close, 0, TAG_CLOSE);
    }
    const struct {
        const char* name;
        float x;
    } labels[] = {{"text_tap.png", 80.f}, {"text_play.png", 220.f}};
    for (const auto& l : labels) {
        if (engine::Sprite* s = util::UI_Macro::createSprite(l.name)) {
            s->setPosition(engine::Vec2(l.x, 55.f));
            window->addChild(s, 1);
        }
    }
    return true;
}

void MusicSelectHowtoWindow::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, TOUCH_PRIORITY,
                                                                               true);
}

void MusicSelectHowtoWindow::openAnimation() {
    busy_ = true;
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DIALOG_OPEN);
    if (engine::Node* dim = getChildByTag(TAG_DIM)) {
        dim->runAction(engine::FadeTo::create(OPEN_TIME, DIM_OPACITY));
    }
    if (engine::Node* window = getChildByTag(TAG_WINDOW)) {
        // Grows from nothing to 1.1 and settles at 1. busy_ is cleared 0.25 seconds after the
        // start (0.2 + 0.05), and taps before that are ignored.
        window->setScale(0.f);
        window->runAction(engine::Sequence::create(
            engine::ScaleTo::create(OPEN_TIME, 1.1f), engine::ScaleTo::create(0.05f, 1.f),
            engine::CallFunc::create([this] { busy_ = false; })));
    } else {
        // Without a window no sequence runs that could clear the flag, so it is cleared here.
        busy_ = false;
    }
}

void MusicSelectHowtoWindow::closeAnimation() {
    if (closed_) {
        return;
    }
    closed_ = true;
    busy_ = true;
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DIALOG_CLOSE);
    if (engine::Node* dim = getChildByTag(TAG_DIM)) {
        dim->runAction(engine::FadeTo::create(OPEN_TIME, 0));
    }
    engine::Node* window = getChildByTag(TAG_WINDOW);
    auto* done = engine::CallFunc::create([this] { removeFromParent(); });
    if (window) {
        // closeAnimation does not look at busy_ and may come in the middle of the opening; the
        // opening sequence would then go on scaling the window up and clear busy_ again.
        window->stopAllActions();
        window->runAction(engine::Sequence::create(engine::ScaleTo::create(OPEN_TIME, 0.f), done));
    } else {
        // With no window to shrink, the layer runs the removal itself.
        runAction(done);
    }
}

// choice is 0 for tap mode, 1 for play mode and 2 for closing without a lesson.
void MusicSelectHowtoWindow::answer(int choice) {
    if (busy_ || closed_) {
        return;
    }
    util::SoundManager::getInstance()->playSE(choice == 2 ? PreinSound::SE_CANCEL
                                                          : PreinSound::SE_DECIDE);
    // The delegate may drop this window at once: when the lesson's chart does not load,
    // MusicSelectLayer puts a notice in its place. The reference keeps the object alive until this
    // method returns.
    engine::RefPtr<MusicSelectHowtoWindow> keep(this);
    // Goes before the delegate call, so closed_ is already set if the delegate's work leads back
    // here.
    closeAnimation();
    if (!delegate_) {
        return;
    }
    if (choice == 0) {
        delegate_->howtoWindowOnTap(this);
    } else if (choice == 1) {
        delegate_->howtoWindowOnGame(this);
    } else {
        delegate_->howtoWindowDidClose(this);
    }
}

void MusicSelectHowtoWindow::onButtonTap(engine::Ref*) {
    answer(0);
}

void MusicSelectHowtoWindow::onButtonGame(engine::Ref*) {
    answer(1);
}

void MusicSelectHowtoWindow::onButtonClose(engine::Ref*) {
    answer(2);
}

bool MusicSelectHowtoWindow::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;  // everything under the window waits
}

void MusicSelectHowtoWindow::onTouchEnded(engine::Touch* touch, engine::Event*) {
    engine::Node* window = getChildByTag(TAG_WINDOW);
    // Judged by where the finger lifts, not where it came down. On a 480 x 320 screen the window
    // covers x 90 to 390 and y 40 to 280, so lifting at (50, 160) closes it.
    if (window &&
        !window->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) {
        answer(2);
    }
}

void MusicSelectHowtoWindow::keyBackClicked() {
    answer(2);
}

}  // namespace music_select
