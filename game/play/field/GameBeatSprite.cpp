/*
 * Moves one character's picture in three ways that share busy_: beat steps from update, a jump or
 * action started by a touch, and the fever dance posed by onJumpAction. While busy_ is set, beat
 * steps and new jumps or actions are ignored. The two end methods clear it, and the jump and
 * action sequences call them as their last step. shown_ remembers the picture last set, so show
 * can skip a needless change.
 */
#include "game/play/field/GameBeatSprite.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/input/touch.h"
#include "engine/sprites/animation.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/play/GameStatus.h"
#include "util/PreinSound.h"
#include "util/Random.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;

GameBeatSprite* GameBeatSprite::create(int side, const std::vector<std::string>& frames,
                                       const std::vector<std::string>& actionFrames, int voice,
                                       const Size& touchBox, const Color3B& color) {
    auto* s = new GameBeatSprite();
    return engine::finishCreate(
        s, s->initWithFrames(side, frames, actionFrames, voice, touchBox, color));
}

bool GameBeatSprite::initWithFrames(int side, const std::vector<std::string>& frames,
                                    const std::vector<std::string>& actionFrames, int voice,
                                    const Size& touchBox, const Color3B& color) {
    if (frames.empty() || !Layer::init()) {
        return false;
    }
    side_ = side;
    frames_ = frames;
    actionFrames_ = actionFrames;
    voice_ = voice;
    touchBox_ = touchBox;
    color_ = color;
    image_ = util::UI_Macro::createSprite(frames_[0]);
    if (!image_) {
        image_ = Sprite::create();  // missing art: the character is invisible but still dances
        if (!image_) {
            return false;
        }
    }
    shown_ = frames_[0];
    image_->setColor(color_);
    const Size size = image_->getContentSize();
    setContentSize(size);
    // The anchor is at the middle of the bottom edge, so the squash in onJumpAction presses the
    // picture towards the ground and not around its centre.
    image_->setAnchorPoint(Vec2(0.5f, 0.f));
    image_->setPosition(Vec2(size.width / 2.f, 0.f));
    addChild(image_, 0, TAG_IMAGE);
    setTouchMode(TouchMode::ONE_BY_ONE);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    return true;
}

void GameBeatSprite::show(const std::string& name) {
    // The name is stored only after a successful change, so a picture that could not be set is
    // tried again on the next call.
    if (name != shown_ && util::UI_Macro::updateSprite(image_, name, false, 0.f)) {
        shown_ = name;
    }
}

void GameBeatSprite::update() {
    if (busy_ || !GameStatus::getInstance()->getMusicUpdateBeat()) {
        return;
    }
    // The beat flag is read but not cleared here, so other characters can step on the same beat.
    // The index wraps: with four frames, 3 is followed by 0.
    frameIndex_ = (frameIndex_ + 1) % static_cast<int>(frames_.size());
    show(frames_[static_cast<size_t>(frameIndex_)]);
}

void GameBeatSprite::playVoice() {
    if (voice_ < 0 || voice_ >= preinstall::PreinSound::SE_NUM) {
        return;
    }
    int slot = voice_;
    // Eight of the ten draws replace the jump voice by its alternative; other slots play
    // unchanged.
    if (slot == preinstall::PreinSound::SE_VOICE_JUMP &&
        util::Random::getInstance()->nextInt(10) < 8) {
        slot = preinstall::PreinSound::SE_VOICE_JUMP_ALT;
    }
    util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_FILENAME[slot]);
}

bool GameBeatSprite::onTouchBegan(Touch* touch, Event* /*event*/) {
    if (!isVisible() || !getParent()) {
        return false;
    }
    // getPosition is in the parent's space, so the touch is converted to that space too. A box of
    // 100 by 80 at (200, 50) then covers x 150 to 250 and y 10 to 90.
    const Vec2 p = getParent()->convertToNodeSpace(touch->getLocation());
    const Vec2& c = getPosition();
    const Rect box(c.x - touchBox_.width / 2.f, c.y - touchBox_.height / 2.f, touchBox_.width,
                   touchBox_.height);
    if (!box.containsPoint(p)) {
        return false;
    }
    if (!actionFrames_.empty()) {
        onTapForAction(true);
    } else {
        onTapForJump();
    }
    return false;  // others (the pads) still see the touch
}

void GameBeatSprite::onTapForJump() {
    if (busy_) {
        return;
    }
    busy_ = true;
    playVoice();
    // The two moves cancel out, so the picture lands where it started, and the callback then
    // allows beat steps again.
    image_->runAction(Sequence::create({EaseOut::create(MoveBy::create(0.1f, Vec2(0.f, 20.f)), 3.f),
                                        EaseIn::create(MoveBy::create(0.1f, Vec2(0.f, -20.f)), 3.f),
                                        CallFunc::create(this, &GameBeatSprite::endTapForJump)}));
}

void GameBeatSprite::endTapForJump() {
    busy_ = false;
}

void GameBeatSprite::onTapForAction(bool withSound) {
    GameStatus* gs = GameStatus::getInstance();
    // Once fever is reached a tap only sets this side's flag, with no voice or animation. The side
    // is checked because it indexes a two-entry array.
    if (gs->feverReached) {
        if (side_ == 0 || side_ == 1) {
            gs->feverCharacterShown[side_] = true;
        }
        return;
    }
    if (busy_) {
        return;
    }
    busy_ = true;
    if (withSound) {
        playVoice();
    }
    std::vector<SpriteFrame*> frames;
    for (const std::string& name : actionFrames_) {
        if (SpriteFrame* f = util::UI_Macro::getSpriteFrame(name)) {
            frames.push_back(f);
        }
    }
    // Without a usable frame no sequence would run to clear busy_, so the end method is called
    // directly.
    if (frames.empty()) {
        endTapForAction();
        return;
    }
    Animation* animation = Animation::createWithSpriteFrames(frames, 0.1f);
    image_->runAction(Sequence::create(
        {Animate::create(animation), CallFunc::create(this, &GameBeatSprite::endTapForAction)}));
}

// Beat steps were skipped during the action, so frameIndex_ still names the pose from before it.
// If shown_ kept that name, show would take the pose for the current picture and leave the last
// action frame standing.
void GameBeatSprite::endTapForAction() {
    busy_ = false;
    shown_.clear();  // the animation changed the picture
    show(frames_[static_cast<size_t>(frameIndex_)]);
}

// Sets a complete pose from amount alone, so it can be called with any phase. Stopping the actions
// also drops a callback that would have cleared busy_, so busy_ stays set until one of the end
// methods is called.
void GameBeatSprite::onJumpAction(float amount) {
    busy_ = true;
    image_->stopAllActions();
    const int n = static_cast<int>(actionFrames_.size());
    if (n > 0) {
        // With 8 frames, amount 0.5 shows frame 4, while amount 1.0 gives 8 and is clamped to 7.
        const int index = std::clamp(static_cast<int>(amount * static_cast<float>(n)), 0, n - 1);
        show(actionFrames_[static_cast<size_t>(index)]);
    }
    // The squash grows from amount 0.8, peaks at 0.2 at 0.9 and is gone at 1.0. At 0.85 it is 0.1,
    // so the picture is 1.1 wide and 0.9 high.
    float squash = 0.f;
    if (amount >= 0.8f && amount < 0.9f) {
        squash = (amount - 0.8f) / 0.1f * 0.2f;
    } else if (amount >= 0.9f && amount <= 1.0f) {
        squash = (1.0f - amount) / 0.1f * 0.2f;
    }
    image_->setScale(1.f + squash, 1.f - squash);
    // The hop fills the first nine tenths of the phase: the height reaches 25 at amount 0.45 and
    // is back at 0 from 0.9 on, where the squash is strongest.
    const float p = std::clamp(amount / 0.9f, 0.f, 1.f);
    const float half = getContentSize().width / 2.f;
    image_->setPosition(Vec2(half, p < 0.5f ? 50.f * p : 50.f * (1.f - p)));
}

}  // namespace game
