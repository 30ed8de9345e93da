/*
 * The common frame of the chooser's pop-ups: backdrop, window, white list panel with a clip,
 * header and corner button, plus the way they unfold and fold up. A subclass calls initPopup,
 * fills the header and the clip, and the owner then starts openAnimation. While an animation runs
 * busy_ is set and input is ignored; didOpen or didClose clears it when the time is up. Closing
 * ends with the layer removing itself and then calling the close callback.
 */
#include "music_select/select/album/MusicSelectPopupLayer.h"

#include "draw/ContentSizeTo.h"
#include "draw/ScissorLayer.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/input/touch.h"
#include "engine/layers/layer_color.h"
#include "engine/menu/menu.h"
#include "engine/sprites/sprite.h"
#include "music_select/select/album/PopupParts.h"
#include "music_select/story/SpriteSheetUses.h"
#include "util/PreinSound.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Size;
using engine::Vec2;
using preinstall::PreinSound;

namespace {

constexpr float WINDOW_CORNER = 15.f;
constexpr float LIST_CORNER = 10.f;
// The corner button sits on the window's top right corner.
constexpr float CLOSE_INSET = 10.f;

}  // namespace

// Builds everything at its final, opened size and place; openAnimation later folds the parts up
// and lets them grow back to the sizes stored here. The sizes have to be stored and the content
// size set before headerPosition is called, since it works from them.
bool MusicSelectPopupLayer::initPopup(const std::string& name, const Size& windowSize,
                                      float headerHeight, const Size& listSize, float listBottom,
                                      const engine::Color3B& color) {
    if (!engine::Layer::init()) {
        return false;
    }
    setName(name);
    // Music select keeps these loaded; holding them too means a story that
    // plays over the pop-up and lets its own sheets go cannot take them.
    for (const char* plist : SHARED_SHEETS) {
        useSheet(plist);
    }
    windowSize_ = windowSize;
    listSize_ = listSize;
    headerHeight_ = headerHeight;
    listBottom_ = listBottom;
    const Size win = engine::Director::getInstance()->getWinSize();
    setContentSize(win);
    const Vec2 c(win.width / 2.f, win.height / 2.f);

    engine::LayerColor* backdrop = engine::LayerColor::create(engine::Color4B(0, 0, 0, 0));
    backdrop->setContentSize(win);
    backdrop->setOpacity(BACKDROP_OPACITY);
    addChild(backdrop, TAG_BACKDROP, TAG_BACKDROP);

    window_ = popup_parts::roundRect(windowSize, WINDOW_CORNER, color);
    window_->setPosition(c);
    addChild(window_, TAG_WINDOW, TAG_WINDOW);

    listPanel_ = popup_parts::roundRect(listSize, LIST_CORNER, engine::Color3B(255, 255, 255));
    // Measured from the window's bottom edge up to the panel's centre. With a window 400 high, a
    // list 300 high and listBottom 20, the offset from the centre is -200 + 20 + 150 = -30.
    listPanel_->setPosition(
        c + Vec2(0.f, -windowSize.height / 2.f + listBottom + listSize.height / 2.f));
    addChild(listPanel_, TAG_LIST_PANEL, TAG_LIST_PANEL);
    clip_ = draw::ScissorLayer::create();
    clip_->setContentSize(listSize);
    clip_->clipping = true;
    // Lets the fades of the clip reach the list hung inside it.
    clip_->setCascadeOpacityEnabled(true);
    listPanel_->addChild(clip_, TAG_CLIP, TAG_CLIP);

    header_ = engine::Node::create();
    header_->setContentSize(Size(windowSize.width, headerHeight));
    header_->setCascadeOpacityEnabled(true);
    header_->setPosition(headerPosition(windowSize.height));
    addChild(header_, TAG_HEADER, TAG_HEADER);

    closeButton_ = util::UI_Macro::createButton("btn_close.png", TAG_CLOSE, this,
                                                &MusicSelectPopupLayer::onButtonBack);
    // Without a button picture an empty menu is made, so closeMenu_ is still there for the
    // animations to move.
    engine::Menu* menu = closeButton_ ? engine::Menu::create(closeButton_) : engine::Menu::create();
    // The menu shares the header's origin, which is why the button's place below is given in
    // header coordinates.
    menu->setPosition(headerPosition(windowSize.height));
    if (closeButton_) {
        closeButton_->setPosition(Vec2(windowSize.width - CLOSE_INSET, headerHeight - CLOSE_INSET));
    }
    closeMenu_ = menu;
    addChild(menu, TAG_CLOSE_MENU, TAG_CLOSE_MENU);

    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setTouchPriority(TOUCH_PRIORITY);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    setKeypadEnabled(true);
    return true;
}

MusicSelectPopupLayer::~MusicSelectPopupLayer() {
    for (const std::string& plist : sheets_) {
        SpriteSheetUses::getInstance()->release(plist);
    }
}

// Only holds that succeeded are noted, and the destructor releases exactly those. A sheet taken
// twice is noted twice and released twice.
void MusicSelectPopupLayer::useSheet(const std::string& plist) {
    if (SpriteSheetUses::getInstance()->acquire(plist)) {
        sheets_.push_back(plist);
    }
}

// The header's lower left corner for a window of the given height centred in the layer, with the
// header's top on the window's top edge. For a 480x320 layer, a 300 wide window and a 40 high
// header, height 280 gives (90, 260), and the folded height 40 gives (90, 140). It reads the
// current content size, so a resize changes the result.
Vec2 MusicSelectPopupLayer::headerPosition(float windowHeight) const {
    const Size& size = getContentSize();
    return Vec2(size.width / 2.f - windowSize_.width / 2.f,
                size.height / 2.f + windowHeight / 2.f - headerHeight_);
}

void MusicSelectPopupLayer::addHeaderPictures(const std::string& title) {
    const float w = windowSize_.width;
    const float h = headerHeight_;
    // Anchored at its bottom edge, so the collar stands on top of the header.
    if (engine::Sprite* collar = popup_parts::sprite("collar.png", header_, Vec2(w / 2.f, h), 0)) {
        collar->setAnchorPoint(Vec2(0.5f, 0.f));
    }
    if (engine::Sprite* t =
            popup_parts::sprite(title, header_, Vec2(w / 2.f, h / 2.f), 2, TAG_TITLE)) {
        // The banner fits between the face and the corner button.
        const float room = w - 110.f;
        // Too wide a title is shrunk, a narrow one is never enlarged. In a 300 wide window the
        // room is 190, so a 250 wide title is scaled by 0.76.
        if (t->getContentSize().width > room) {
            t->setScale(room / t->getContentSize().width);
        }
    }
    if (engine::Sprite* face = popup_parts::sprite("face_3.png", header_, Vec2(24.f, h - 4.f), 3)) {
        face->setScale(0.6f);
    }
    popup_parts::sprite("medal_gold.png", header_, Vec2(52.f, h - 14.f), 3);
}

void MusicSelectPopupLayer::setCornerPicture(const std::string& picture) {
    if (!closeButton_) {
        return;
    }
    // Both the normal and the pressed image are changed, or the old picture would come back while
    // the button is held down.
    for (engine::Node* image : {closeButton_->getNormalImage(), closeButton_->getSelectedImage()}) {
        if (auto* sprite = dynamic_cast<engine::Sprite*>(image)) {
            util::UI_Macro::updateSprite(sprite, picture, false, 0.f);
        }
    }
}

// Runs once in the layer's life, because opened_ is never cleared again.
void MusicSelectPopupLayer::openAnimation() {
    if (busy_ || opened_ || closing_) {
        return;
    }
    busy_ = true;
    opened_ = true;
    util::SoundManager::getInstance()->playSE(PreinSound::SE_DECIDE);
    // The pop-up covers whatever it was added to.
    if (getParent() && getParent()->getContentSize().width > 0.f) {
        const Size size = getParent()->getContentSize();
        // Children keep their coordinates when the layer grows, so the window and panel are moved
        // by half the difference: from 480 to 600 wide they shift by 60. The header and the menu
        // need no shift, as headerPosition below already uses the new size.
        const Vec2 shift((size.width - getContentSize().width) / 2.f,
                         (size.height - getContentSize().height) / 2.f);
        setContentSize(size);
        getChildByTag(TAG_BACKDROP)->setContentSize(size);
        for (engine::Node* n : {window_, listPanel_}) {
            n->setPosition(n->getPosition() + shift);
        }
    }
    const float t = ANIMATION_TIME;
    engine::Node* backdrop = getChildByTag(TAG_BACKDROP);
    backdrop->setOpacity(0);
    backdrop->runAction(engine::FadeTo::create(t, BACKDROP_OPACITY));

    // The window starts as a strip just as high as the header, and the header and menu start at
    // the place that fits this strip. All of them run for the same time t, so the header stays
    // with the window's top edge as it grows.
    window_->setContentSize(Size(windowSize_.width, headerHeight_));
    window_->runAction(draw::ContentSizeTo::create(t, windowSize_));
    for (engine::Node* n : {header_, closeMenu_}) {
        n->setPosition(headerPosition(headerHeight_));
        n->runAction(engine::MoveTo::create(t, headerPosition(windowSize_.height)));
    }
    listPanel_->setContentSize(Size(listSize_.width, 0.f));
    listPanel_->runAction(draw::ContentSizeTo::create(t, listSize_));
    // The clip is squashed along with its panel, so the list unfolds together with it instead of
    // showing at full height from the start.
    clip_->setScale(1.f, 0.f);
    clip_->setOpacity(0);
    clip_->runAction(
        engine::Spawn::create(engine::ScaleTo::create(t, 1.f, 1.f), engine::FadeIn::create(t)));
    // The layer waits for the same time t as the parts, then didOpen allows input again.
    runAction(
        engine::Sequence::create(engine::DelayTime::create(t),
                                 engine::CallFunc::create(this, &MusicSelectPopupLayer::didOpen)));
}

void MusicSelectPopupLayer::didOpen() {
    busy_ = false;
}

// Folds the parts back to the strip that openAnimation starts from. Refused while another
// animation is running, so a pop-up cannot be closed halfway through opening.
void MusicSelectPopupLayer::closeAnimation() {
    if (busy_ || closing_) {
        return;
    }
    busy_ = true;
    // Set before willClose, so a second close request made from there returns at once.
    closing_ = true;
    willClose();
    util::SoundManager::getInstance()->playSE(PreinSound::SE_CANCEL);
    const float t = ANIMATION_TIME;
    getChildByTag(TAG_BACKDROP)->runAction(engine::FadeTo::create(t, 0));
    window_->runAction(draw::ContentSizeTo::create(t, Size(windowSize_.width, headerHeight_)));
    for (engine::Node* n : {header_, closeMenu_}) {
        n->runAction(engine::MoveTo::create(t, headerPosition(headerHeight_)));
    }
    listPanel_->runAction(draw::ContentSizeTo::create(t, Size(listSize_.width, 0.f)));
    clip_->runAction(
        engine::Spawn::create(engine::ScaleTo::create(t, 1.f, 0.f), engine::FadeOut::create(t)));
    runAction(
        engine::Sequence::create(engine::DelayTime::create(t),
                                 engine::CallFunc::create(this, &MusicSelectPopupLayer::didClose)));
}

// closing_ stays set, so nothing can start another animation on a pop-up that has closed.
void MusicSelectPopupLayer::didClose() {
    busy_ = false;
    // The parent's reference goes with the removal; this one keeps the layer valid while the
    // callback uses it, until autorelease gives it up.
    retain();
    removeFromParent();
    if (closeCallback_) {
        auto callback = std::move(closeCallback_);
        closeCallback_ = nullptr;
        callback(this);
    }
    autorelease();
}

void MusicSelectPopupLayer::onButtonBack(engine::Ref*) {
    if (busy_ || closing_) {
        return;
    }
    onCornerButton();
}

// A child with the event or notice tag lies over the pop-up and comes first: until it is gone,
// neither Back nor a tap outside closes what is underneath.
bool MusicSelectPopupLayer::isBackBlocked() const {
    return getChildByTag(TAG_EVENT) != nullptr || getChildByTag(TAG_NOTICE) != nullptr;
}

// Claims every touch, so that its end is delivered here and, with swallowing on, layers of lower
// priority do not get it.
bool MusicSelectPopupLayer::onTouchBegan(engine::Touch*, engine::Event*) {
    return true;
}

void MusicSelectPopupLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (busy_ || closing_ || isBackBlocked()) {
        return;
    }
    // The window is a direct child, so its box is in this layer's coordinates and the touch is
    // converted to them. Only the place where the finger lifts counts: outside the window closes,
    // inside does nothing.
    const Vec2 p = convertToNodeSpace(touch->getLocation());
    if (!window_->getBoundingBox().containsPoint(p)) {
        closeAnimation();
    }
}

// Needs no busy check of its own, as closeAnimation returns by itself during an animation.
void MusicSelectPopupLayer::keyBackClicked() {
    if (isBackBlocked()) {
        return;
    }
    closeAnimation();
}

}  // namespace music_select
