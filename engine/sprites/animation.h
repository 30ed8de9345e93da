#pragma once
// Frame animations: a list of sprite frames, each shown for a number of
// delay units, played by the Animate action.

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/actions/action.h"
#include "engine/base/ref.h"

namespace engine {

class SpriteFrame;

class AnimationFrame : public Ref {
public:
    static AnimationFrame* create(SpriteFrame* frame, float delayUnits);
    ~AnimationFrame() override;
    SpriteFrame* getSpriteFrame() const { return frame_; }
    float getDelayUnits() const { return delayUnits_; }

private:
    AnimationFrame() = default;
    SpriteFrame* frame_ = nullptr;  // retained
    float delayUnits_ = 1.f;
};

class Animation : public Ref {
public:
    static Animation* create();
    // Each frame lasts one unit of delayPerUnit seconds.
    static Animation* createWithSpriteFrames(const std::vector<SpriteFrame*>& frames,
                                             float delayPerUnit = 0.f, unsigned loops = 1);
    ~Animation() override;

    void addSpriteFrame(SpriteFrame* frame, float delayUnits = 1.f);
    // Frame of the whole picture file; false when it cannot be loaded.
    bool addSpriteFrameWithFile(const std::string& filename);
    // From the sprite-frame cache; false when no such frame.
    bool addSpriteFrameWithName(const std::string& frameName);

    const std::vector<AnimationFrame*>& getFrames() const { return frames_; }
    float getDelayPerUnit() const { return delayPerUnit_; }
    void setDelayPerUnit(float seconds) { delayPerUnit_ = seconds; }
    float getTotalDelayUnits() const { return totalDelayUnits_; }
    // One loop, in seconds.
    float getDuration() const { return totalDelayUnits_ * delayPerUnit_; }
    unsigned getLoops() const { return loops_; }
    void setLoops(unsigned loops) { loops_ = loops; }
    bool getRestoreOriginalFrame() const { return restoreOriginalFrame_; }
    void setRestoreOriginalFrame(bool on) { restoreOriginalFrame_ = on; }

    Animation* clone() const;

private:
    Animation() = default;
    std::vector<AnimationFrame*> frames_;  // retained
    float delayPerUnit_ = 0.f;
    float totalDelayUnits_ = 0.f;
    unsigned loops_ = 1;
    bool restoreOriginalFrame_ = false;
};

class AnimationCache {
public:
    static AnimationCache* getInstance();
    void addAnimation(Animation* animation, const std::string& name);  // retained
    Animation* animationByName(const std::string& name) const;
    Animation* getAnimation(const std::string& name) const { return animationByName(name); }
    void removeAnimationByName(const std::string& name);
    void removeAllAnimations();
    // Back to the state of a fresh process (tests call this between cases).
    void reset() { removeAllAnimations(); }

private:
    AnimationCache() = default;
    std::unordered_map<std::string, Animation*> animations_;
};

// Shows the animation's frames on a Sprite target at their times; at stop
// puts the original frame back when the animation asks for it.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool initWithAnimation(Animation* animation);
    ~Animate() override;

    Animation* getAnimation() const { return animation_; }

    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animate* clone() const override;
    Animate* reverse() const override;

private:
    Animate() = default;
    Animation* animation_ = nullptr;        // retained
    SpriteFrame* originalFrame_ = nullptr;  // retained while running
    std::vector<float> splitTimes_;         // start of each frame within one loop, 0..1
    size_t nextFrame_ = 0;
    unsigned executedLoops_ = 0;
};

}  // namespace engine
