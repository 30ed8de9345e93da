/*
 * Pops one present's cell up over a screen that dims behind it, and takes itself away on a tap or
 * the Back key. initWithPresent starts the animation with busy_ set, didOpen clears it, and from
 * then on a finished touch leads to cancel. cancel removes the layer first and tells the owner
 * afterwards. A hold on the thumbnail sheet lasts as long as the layer does.
 */
#include "music_select/select/album/MusicSelectConfirmPresent.h"

#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "music_select/select/album/MusicSelectAchieveScroll.h"
#include "music_select/select/album/MusicSelectPopupLayer.h"
#include "music_select/story/EventManager.h"
#include "music_select/story/SpriteSheetUses.h"
#include "util/SoundManager.h"

namespace music_select {

using engine::Vec2;

MusicSelectConfirmPresent* MusicSelectConfirmPresent::create(int presentIndex) {
    auto* layer = new MusicSelectConfirmPresent();
    return engine::finishCreate(layer, layer->initWithPresent(presentIndex));
}

bool MusicSelectConfirmPresent::initWithPresent(int presentIndex) {
    const EventManager::S_PRESENT_DATA* present =
        EventManager::getInstance()->getPresentData(presentIndex);
    // An index without a present makes the creation fail before anything is acquired.
    if (!present || !engine::Layer::init()) {
        return false;
    }
    setName("MusicSelectConfirmPresent");
    // The result is kept so that the destructor gives back only a hold that was really taken. It
    // comes before the cell is built, because the cell needs its pictures.
    sheet_ = SpriteSheetUses::getInstance()->acquire(MusicSelectPopupLayer::THUMBNAIL_SHEET);
    presentIndex_ = presentIndex;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    setContentSize(win);
    // Placed by its centre, like the other pop-ups of the chooser.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));

    engine::LayerColor* backdrop = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    backdrop->setContentSize(win);
    addChild(backdrop, TAG_BACKDROP, TAG_BACKDROP);
    // Fades from clear to 127 of 255, about half black.
    backdrop->runAction(engine::FadeTo::create(POP_TIME, 127));

    engine::Node* cell = MusicSelectAchieveScroll::createPresentCell(*present);
    cell->ignoreAnchorPointForPosition(false);
    cell->setAnchorPoint(Vec2(0.5f, 0.5f));
    cell->setPosition(Vec2(win.width / 2.f, win.height / 2.f));
    addChild(cell, TAG_CELL, TAG_CELL);
    busy_ = true;
    cell->setScale(0.f);
    // With POP_TIME at 0.2 s the cell grows to 1.1 in 0.15 s and settles at 1.0 in 0.05 s. didOpen
    // runs last and lets taps through.
    cell->runAction(engine::Sequence::create(
        engine::ScaleTo::create(POP_TIME * 0.75f, 1.1f),
        engine::ScaleTo::create(POP_TIME * 0.25f, 1.f),
        engine::CallFunc::create(this, &MusicSelectConfirmPresent::didOpen)));

    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(-128);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

MusicSelectConfirmPresent::~MusicSelectConfirmPresent() {
    if (sheet_) {
        SpriteSheetUses::getInstance()->release(MusicSelectPopupLayer::THUMBNAIL_SHEET);
    }
}

void MusicSelectConfirmPresent::didOpen() {
    busy_ = false;
}

void MusicSelectConfirmPresent::cancel() {
    // A second call, for instance Back right after a tap, must not play the sound or remove the
    // layer again.
    if (closed_) {
        return;
    }
    closed_ = true;
    util::SoundManager::getInstance()->playSE(CANCEL_SOUND);
    // Removal drops the parent's reference, which may be the last one. This extra reference keeps
    // the layer alive through the callback, and autorelease hands it back later.
    retain();
    removeFromParent();
    if (closeCallback_) {
        // Moved out and cleared before the call, so it can run only once even if the owner calls
        // back into this layer.
        auto callback = std::move(closeCallback_);
        closeCallback_ = nullptr;
        callback(this);
    }
    autorelease();
}

bool MusicSelectConfirmPresent::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void MusicSelectConfirmPresent::onTouchEnded(engine::Touch*, engine::Event*) {
    if (!busy_) {
        cancel();
    }
}

// Back does not wait for the pop animation, unlike a tap.
void MusicSelectConfirmPresent::keyBackClicked() {
    cancel();
}

}  // namespace music_select
