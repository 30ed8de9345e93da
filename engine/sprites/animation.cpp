/*
 * Plays flip-book animations. Animation collects retained frames and sums their delay units,
 * AnimationCache keeps animations by name, and Animate turns one into an action.
 * initWithAnimation() converts the delays into start times between 0 and 1, startWithTarget()
 * rewinds, and update() walks forward from nextFrame_, showing what has come due. Start times and
 * duration are taken once, so an Animation must keep its frames and timing while an Animate uses
 * it.
 */
#include "engine/sprites/animation.h"

#include <algorithm>
#include <cmath>

#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"

namespace engine {

// --- AnimationFrame

AnimationFrame* AnimationFrame::create(SpriteFrame* frame, float delayUnits) {
    if (!frame) {
        return nullptr;
    }
    auto* f = new AnimationFrame();
    frame->retain();
    f->frame_ = frame;
    f->delayUnits_ = delayUnits;
    f->autorelease();
    return f;
}

AnimationFrame::~AnimationFrame() {
    if (frame_) {
        frame_->release();
    }
}

// --- Animation

Animation* Animation::create() {
    auto* a = new Animation();
    a->autorelease();
    return a;
}

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit, unsigned loops) {
    Animation* a = create();
    for (SpriteFrame* f : frames) {
        a->addSpriteFrame(f, 1.f);
    }
    a->delayPerUnit_ = delayPerUnit;
    a->loops_ = loops;
    return a;
}

Animation::~Animation() {
    for (AnimationFrame* f : frames_) {
        f->release();
    }
}

void Animation::addSpriteFrame(SpriteFrame* frame, float delayUnits) {
    AnimationFrame* f = AnimationFrame::create(frame, delayUnits);
    // A null frame is skipped, so createWithSpriteFrames can end up with fewer frames than it was
    // given.
    if (!f) {
        return;
    }
    // create() returned an autoreleased object; this reference is the list's own and is dropped in
    // the destructor.
    f->retain();
    frames_.push_back(f);
    // Kept as a running sum for getDuration(): units 1, 2 and 1 at 0.1 seconds each make 0.4
    // seconds.
    totalDelayUnits_ += delayUnits;
}

bool Animation::addSpriteFrameWithFile(const std::string& filename) {
    Texture2D* texture = TextureCache::getInstance()->addImage(filename);
    if (!texture) {
        return false;
    }
    addSpriteFrame(
        SpriteFrame::createWithTexture(texture, Rect(Vec2(), texture->getContentSize())));
    return true;
}

bool Animation::addSpriteFrameWithName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->spriteFrameByName(frameName);
    if (!frame) {
        return false;
    }
    addSpriteFrame(frame);
    return true;
}

Animation* Animation::clone() const {
    Animation* a = create();
    for (AnimationFrame* f : frames_) {
        a->addSpriteFrame(f->getSpriteFrame(), f->getDelayUnits());
    }
    a->delayPerUnit_ = delayPerUnit_;
    a->loops_ = loops_;
    a->restoreOriginalFrame_ = restoreOriginalFrame_;
    return a;
}

// --- AnimationCache

AnimationCache* AnimationCache::getInstance() {
    static AnimationCache* instance = new AnimationCache();
    return instance;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
    if (!animation) {
        return;
    }
    // Retained before the old entry is removed, since adding the same animation under its own name
    // could otherwise free it.
    animation->retain();
    removeAnimationByName(name);
    animations_[name] = animation;
}

Animation* AnimationCache::animationByName(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimationByName(const std::string& name) {
    auto it = animations_.find(name);
    if (it != animations_.end()) {
        it->second->release();
        animations_.erase(it);
    }
}

void AnimationCache::removeAllAnimations() {
    for (auto& [name, a] : animations_) {
        a->release();
    }
    animations_.clear();
}

// --- Animate

Animate* Animate::create(Animation* animation) {
    auto* a = new Animate();
    return finishCreate(a, a->initWithAnimation(animation));
}

bool Animate::initWithAnimation(Animation* animation) {
    if (!animation) {
        return false;
    }
    float loopDuration = animation->getDuration();
    // Zero loops count as one. A 0.4 second loop played 3 times gives an action of 1.2 seconds.
    initWithDuration(loopDuration * static_cast<float>(std::max(1u, animation->getLoops())));
    animation->retain();
    if (animation_) {
        animation_->release();
    }
    animation_ = animation;
    splitTimes_.clear();
    float units = 0.f;
    float total = animation->getTotalDelayUnits();
    for (AnimationFrame* f : animation->getFrames()) {
        // Units 1, 2 and 1 start at 0, 0.25 and 0.75. A zero total would divide by zero, so then
        // every frame starts at 0.
        splitTimes_.push_back(total > 0.f ? units / total : 0.f);
        units += f->getDelayUnits();
    }
    return true;
}

Animate::~Animate() {
    if (originalFrame_) {
        originalFrame_->release();
    }
    if (animation_) {
        animation_->release();
    }
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    auto* sprite = dynamic_cast<Sprite*>(target);
    if (sprite && animation_->getRestoreOriginalFrame()) {
        // displayFrame() builds a new frame from the sprite's present state, so it needs a
        // reference to last until stop().
        originalFrame_ = sprite->displayFrame();
        originalFrame_->retain();
    }
    nextFrame_ = 0;
    executedLoops_ = 0;
}

void Animate::stop() {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (sprite && originalFrame_ && animation_->getRestoreOriginalFrame()) {
        sprite->setDisplayFrame(originalFrame_);
    }
    if (originalFrame_) {
        originalFrame_->release();
        originalFrame_ = nullptr;
    }
    // Comes last because the code above still needs target_.
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* sprite = dynamic_cast<Sprite*>(target_);
    if (!sprite) {
        return;
    }
    const auto& frames = animation_->getFrames();
    unsigned loops = std::max(1u, animation_->getLoops());
    if (t < 1.f) {
        t *= static_cast<float>(loops);
        auto loop = static_cast<unsigned>(t);
        // With 3 loops, t = 0.5 becomes 1.5: loop 1, at 0.5 within it. Entering a later loop
        // starts again at frame 0, and frames of the old loop not yet shown are skipped.
        if (loop > executedLoops_) {
            nextFrame_ = 0;
            executedLoops_ = loop;
        }
        t = std::fmod(t, 1.f);
    }
    // At t = 1 every remaining frame is due, so the last frame always shows.
    for (size_t i = nextFrame_; i < frames.size(); ++i) {
        // After a long step several frames may be due; they are set in turn and the last one
        // stays. Start times rise with the index, so the first one still ahead ends the search.
        if (splitTimes_[i] <= t) {
            sprite->setDisplayFrame(frames[i]->getSpriteFrame());
            nextFrame_ = i + 1;
        } else {
            break;
        }
    }
}

Animate* Animate::clone() const {
    return create(animation_->clone());
}

Animate* Animate::reverse() const {
    Animation* a = Animation::create();
    const auto& frames = animation_->getFrames();
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        // Delays travel with their frames: units 1 and 3, starting at 0 and 0.25, become 3 and 1,
        // starting at 0 and 0.75.
        a->addSpriteFrame((*it)->getSpriteFrame(), (*it)->getDelayUnits());
    }
    a->setDelayPerUnit(animation_->getDelayPerUnit());
    a->setLoops(animation_->getLoops());
    a->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(a);
}

}  // namespace engine
