/*
 * Draws a coloured curtain with a hole in it that shrinks to cover the screen and grows to uncover
 * it. Colour, hole and loading picture are children of an offscreen texture, and a single sprite
 * shows that texture in the window. visit() renders the texture again only when its look has
 * changed. openAnimation() and closeAnimation() each run a timed action that ends in the matching
 * End method, which tells the delegate.
 */
#include "app/transition/EyeCatchLayer.h"

#include <GLES2/gl2.h>

#include <cstdio>
#include <vector>

#include "draw/OffscreenTextureNode.h"
#include "draw/SubtractSprite.h"
#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

using namespace engine;

const Color4B EyeCatchLayer::COLOR_TUTORIAL(255, 130, 0, 255);
const Color4B EyeCatchLayer::COLOR_TIMING_SETTING(140, 200, 50, 255);
const Color4B EyeCatchLayer::COLOR_TAP(3, 144, 235, 255);
const Color4B EyeCatchLayer::COLOR_PLAY(255, 125, 170, 255);

EyeCatchLayer* EyeCatchLayer::create(const S_GAME_KIND& kind) {
    auto* layer = new EyeCatchLayer();
    return engine::finishCreate(layer, layer->init(kind));
}

Color4B EyeCatchLayer::curtainColor(const S_GAME_KIND& kind) {
    // The order matters when several flags are set: a tutorial with tap gets the tutorial colour.
    // ensureLoading() picks its message in the same order.
    if (kind.tutorial) {
        return COLOR_TUTORIAL;
    }
    if (kind.timingSetting) {
        return COLOR_TIMING_SETTING;
    }
    return kind.tap ? COLOR_TAP : COLOR_PLAY;
}

bool EyeCatchLayer::init(const S_GAME_KIND& kind) {
    if (!Layer::init()) {
        return false;
    }
    setName("EyeCatchLayer");
    const Size win = Director::getInstance()->getWinSize();
    setContentSize(win);
    // The owner places the curtain at the window centre.
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    // Has to be stored before ensureLoading() below, which chooses the message from it.
    kind_ = kind;
    holdTime_ = kind.tutorial || kind.timingSetting ? HOLD_TIME_LESSON : HOLD_TIME;

    const int w = static_cast<int>(win.width);
    const int h = static_cast<int>(win.height);
    // Two bytes per pixel instead of four: a 640 by 960 window takes 1,228,800 bytes rather than
    // twice that.
    draw::OffscreenTextureNode* target =
        draw::OffscreenTextureNode::create(w, h, PixelFormat::RGBA4444);
    if (!target) {
        return false;
    }
    target->setAutoDraw(false);  // see visit()
    target->setClearFlags(GL_COLOR_BUFFER_BIT);
    addChild(target, TAG_TEXTURE, TAG_TEXTURE);

    // The texture maps the whole window, so its children stand in window space.
    const Vec2 centre(win.width / 2.f, win.height / 2.f);
    LayerColor* color = LayerColor::create(curtainColor(kind), win.width, win.height);
    color->ignoreAnchorPointForPosition(false);
    color->setAnchorPoint(Vec2(0.5f, 0.5f));
    color->setPosition(centre);
    target->addChild(color, TAG_COLOR, TAG_COLOR);
    ensureHole();
    ensureLoading();

    // Falls back to an empty sprite, so the display child exists even without a texture.
    Sprite* display =
        target->getTexture() ? Sprite::createWithTexture(target->getTexture()) : Sprite::create();
    display->setContentSize(win);
    display->setPosition(centre);
    // The rendered image has its first row at the bottom, so it is turned over to stand upright.
    display->setScaleY(-1.f);
    display->setBlendFunc(BlendFunc::ALPHA_PREMULTIPLIED);
    addChild(display, 6, TAG_DISPLAY);
    return true;
}

// Collects what can change in the texture from one frame to the next. Missing children leave the
// defaults. The texture rectangle stands for the current picture of the loading animation, so a
// step to another rectangle counts as a new look.
EyeCatchLayer::S_LOOK EyeCatchLayer::look() const {
    S_LOOK l;
    if (Node* color = getColorLayer()) {
        l.colorVisible = color->isVisible();
    }
    if (Node* hole = getHole()) {
        l.holeVisible = hole->isVisible();
        l.holeScaleX = hole->getScaleX();
        l.holeScaleY = hole->getScaleY();
    }
    if (auto* loading = dynamic_cast<Sprite*>(getLoadingSprite())) {
        l.loadingVisible = loading->isVisible();
        l.loadingRect = loading->getTextureRect();
    }
    return l;
}

void EyeCatchLayer::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) {
    auto* target = dynamic_cast<draw::OffscreenTextureNode*>(texture());
    if (target && renderer && visible_) {
        // Only a drawn frame renders the texture, so only then is its look known.
        const S_LOOK now = look();
        const bool shown = getChildByTag(TAG_DISPLAY) && getChildByTag(TAG_DISPLAY)->isVisible();
        // While the hole is hidden only the loading picture changes, every 0.1 seconds, so the
        // texture is rendered about ten times a second however fast the screen runs.
        const bool render = shown && (!rendered_ || !(now == renderedLook_));
        target->setAutoDraw(render);
        if (render) {
            // Recorded only when a render is really due. A curtain that was hidden therefore
            // compares with what its texture still holds.
            rendered_ = true;
            renderedLook_ = now;
        }
    } else if (target) {
        target->setAutoDraw(false);
    }
    // Comes last because it visits the texture node, which must know by then whether to draw.
    Layer::visit(renderer, parentTransform, parentFlags);
}

Node* EyeCatchLayer::getColorLayer() const {
    return texture() ? texture()->getChildByTag(TAG_COLOR) : nullptr;
}

Node* EyeCatchLayer::getHole() const {
    return texture() ? texture()->getChildByTag(TAG_HOLE) : nullptr;
}

Node* EyeCatchLayer::getLoadingSprite() const {
    return texture() ? texture()->getChildByTag(TAG_LOADING) : nullptr;
}

// Returns the hole already there or makes one, so it can be called repeatedly. If the picture
// couldn't be loaded in init(), each animation tries again; null means the curtain has to do
// without. It is centred by the content size, which must be set beforehand.
Node* EyeCatchLayer::ensureHole() {
    Node* target = texture();
    if (!target) {
        return nullptr;
    }
    if (Node* hole = target->getChildByTag(TAG_HOLE)) {
        return hole;
    }
    draw::SubtractSprite* hole = draw::SubtractSprite::create("kiro_timemachine.png");
    if (!hole) {
        return nullptr;
    }
    hole->setPosition(getContentSize().width / 2.f, getContentSize().height / 2.f);
    target->addChild(hole, TAG_HOLE, TAG_HOLE);
    return hole;
}

void EyeCatchLayer::ensureLoading() {
    Node* target = texture();
    // An existing sprite is left alone, so its animation isn't started twice.
    if (!target || target->getChildByTag(TAG_LOADING)) {
        return;
    }
    Sprite* loading = util::UI_Macro::createSprite("loading_C_1.png", TAG_LOADING, target);
    if (!loading) {
        return;
    }
    loading->setPosition(getContentSize().width / 2.f, getContentSize().height / 2.f);
    std::vector<SpriteFrame*> frames;
    for (int i = 1; i <= 4; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "loading_C_%d.png", i);
        // Frames that can't be found are left out. With all four the loop takes 0.4 seconds.
        if (SpriteFrame* frame = util::UI_Macro::getSpriteFrame(name)) {
            frames.push_back(frame);
        }
    }
    if (!frames.empty()) {
        loading->runAction(RepeatForever::create(
            Animate::create(Animation::createWithSpriteFrames(frames, 0.1f))));
    }
    const char* message = nullptr;
    if (kind_.tutorial) {
        message = kind_.tap ? "tutorial_tap_mess.png" : "tutorial_play_mess.png";
    } else if (kind_.timingSetting) {
        message = "timing_mess.png";
    }
    if (message) {
        // As a child of the loading sprite the message moves and hides with it, 20 points above
        // its top edge.
        if (Sprite* text = util::UI_Macro::createSprite(message, TAG_MESSAGE, loading)) {
            text->setPosition(20.f, loading->getContentSize().height + 20.f);
        }
    }
}

void EyeCatchLayer::openAnimation() {
    if (Node* color = getColorLayer()) {
        color->setVisible(true);
    }
    if (Node* hole = ensureHole()) {
        // Ends a run in progress, whose callback would otherwise still reach the delegate.
        hole->stopActionByTag(ACTION_TAG);
        hole->setVisible(true);
        // Starts large and mirrored left to right. Both axes then run to 0, so the curtain closes
        // over the screen quickly at first and more slowly at the end.
        hole->setScale(-HOLE_SCALE, HOLE_SCALE);
        Action* shrink = Sequence::create(EaseOut::create(ScaleTo::create(HOLE_TIME, 0.f), 2.f),
                                          DelayTime::create(holdTime_),
                                          CallFunc::create(this, &EyeCatchLayer::openAnimationEnd));
        shrink->setTag(ACTION_TAG);
        hole->runAction(shrink);
    } else {
        // Without the hole picture the curtain still covers, and still says so.
        stopActionByTag(ACTION_TAG);
        // Lasts as long as the shrinking and the hold together, so the delegate hears at the same
        // moment with or without the hole.
        Action* wait = Sequence::create(DelayTime::create(HOLE_TIME + holdTime_),
                                        CallFunc::create(this, &EyeCatchLayer::openAnimationEnd));
        wait->setTag(ACTION_TAG);
        runAction(wait);
    }
    ensureLoading();
    if (Node* display = getChildByTag(TAG_DISPLAY)) {
        display->setVisible(true);
    }
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_CURTAIN_OPEN);
}

void EyeCatchLayer::openAnimationEnd() {
    // Sets the fully covered state outright instead of relying on where the actions got to, so a
    // direct call also completes the covering at once.
    stopActionByTag(ACTION_TAG);
    if (Node* color = getColorLayer()) {
        color->setVisible(true);
    }
    if (Node* hole = getHole()) {
        hole->stopActionByTag(ACTION_TAG);
        hole->setVisible(false);
        hole->setScale(0.f);
    }
    ensureLoading();
    if (Node* display = getChildByTag(TAG_DISPLAY)) {
        display->setVisible(true);
    }
    // Told last, when the curtain is fully covering, so the delegate may start the closing from
    // here.
    if (delegate_) {
        delegate_->didEndOpenAnimation(this);
    }
}

void EyeCatchLayer::closeAnimation() {
    if (Node* color = getColorLayer()) {
        color->setVisible(true);
    }
    if (Node* hole = ensureHole()) {
        // Also drops an opening still under way, whose sequence would end in openAnimationEnd()
        // and hide the hole again.
        hole->stopActionByTag(ACTION_TAG);
        hole->setVisible(true);
        hole->setScale(0.f);
        // The hole opens slowly and then speeds up, the reverse of the covering.
        Action* grow = EaseIn::create(ScaleTo::create(HOLE_TIME, HOLE_SCALE), 3.f);
        grow->setTag(ACTION_TAG);
        hole->runAction(grow);
    }
    ensureLoading();
    if (Node* display = getChildByTag(TAG_DISPLAY)) {
        display->setVisible(true);
    }
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_CURTAIN_CLOSE);
    // Clears a wait left by an earlier call, so that only the new one reports.
    stopActionByTag(ACTION_TAG);
    // The wait runs on the layer and not on the hole, so the end is reported even when there is no
    // hole. Both take HOLE_TIME, so it comes as the growth finishes.
    Action* wait = Sequence::create(DelayTime::create(HOLE_TIME),
                                    CallFunc::create(this, &EyeCatchLayer::closeAnimationEnd));
    wait->setTag(ACTION_TAG);
    runAction(wait);
}

// Only reports: the hole stays at the size it reached and the layer stays in place, so taking the
// curtain away is left to the delegate.
void EyeCatchLayer::closeAnimationEnd() {
    stopActionByTag(ACTION_TAG);
    if (delegate_) {
        delegate_->didEndCloseAnimation(this);
    }
}
