#pragma once
// A dancing band character: steps through its four beat frames on every new
// beat, jumps or plays its action frames when touched, and follows the fever
// dance frame by frame. Its picture is the child with tag 2.

#include <string>
#include <vector>

#include "engine/scene/layer.h"

namespace engine {
class Sprite;
}

namespace game {

class GameBeatSprite : public engine::Layer {
public:
    static constexpr int TAG_IMAGE = 2;

    // frames: the four beat pictures; actionFrames: empty unless the character
    // plays actions when touched; voice: sound-effect slot or -1; touchBox:
    // the touch area centred on the position. nullptr without frames.
    static GameBeatSprite* create(int side, const std::vector<std::string>& frames,
                                  const std::vector<std::string>& actionFrames, int voice,
                                  const engine::Size& touchBox, const engine::Color3B& color);
    bool initWithFrames(int side, const std::vector<std::string>& frames,
                        const std::vector<std::string>& actionFrames, int voice,
                        const engine::Size& touchBox, const engine::Color3B& color);

    // Called by the game scene every frame.
    // Per-frame pose from the music clock; the node's own update(dt) stays.
    using engine::Layer::update;
    void update();
    void onTapForAction(bool withSound);
    void onTapForJump();
    // amount 0..1: the phase of the fever dance's current jump.
    void onJumpAction(float amount);
    void endTapForAction();
    void endTapForJump();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    bool isBusy() const { return busy_; }
    int getFrameIndex() const { return frameIndex_; }
    int getSide() const { return side_; }
    engine::Sprite* getImage() const { return image_; }
    // The picture name shown now.
    const std::string& getShownName() const { return shown_; }

protected:
    GameBeatSprite() = default;

private:
    void show(const std::string& name);
    void playVoice();

    int side_ = 0;
    std::vector<std::string> frames_;
    std::vector<std::string> actionFrames_;
    int frameIndex_ = 0;
    bool busy_ = false;
    int voice_ = -1;
    engine::Size touchBox_;
    engine::Color3B color_{255, 255, 255};
    engine::Sprite* image_ = nullptr;  // child
    std::string shown_;
};

}  // namespace game
