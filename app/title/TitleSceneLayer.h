#pragma once
// What the title screen shows and does: the sky, the clouds, the flying
// characters, the progress bar fed by the start-up chain and the home
// scene's preload, and the hand-over once both are done.

#include "engine/base/types.h"
#include "engine/scene/layer.h"

class SceneWithPreload;

namespace engine {
class Sprite;
}

namespace title {

class TitleProgress;

class TitleSceneLayer : public engine::Layer {
public:
    enum TAG { TAG_PROGRESS = 100, TAG_TITLE = 101, TAG_WHITE = 102 };
    static constexpr int CLOUD_COUNT = 10;
    static constexpr int CHARACTER_COUNT = 5;
    // Characters in the order they fly.
    static constexpr int CHARACTER_IDS[CHARACTER_COUNT] = {4, 1, 3, 5, 6};

    struct S_OSCILLATOR {
        float phase = 0.f;  // seconds into the 5-second period
    };
    struct S_PROGRAM_BALOON {
        engine::Sprite* sprite = nullptr;
        engine::Vec2 base;
        int state = 0;  // 0 resting, 1 take-off, 2 away, 3 return
        float timer = 0.f;
        bool landed = false;
        bool soundPlayed = false;
        S_OSCILLATOR swayX;
        S_OSCILLATOR swayY;
    };

    static TitleSceneLayer* create();
    bool init() override;
    ~TitleSceneLayer() override;

    void createView();
    void didFadeinScene();
    void checkLoaded(float dt);
    void update(float dt) override;
    void onCallTakeCopterSE();
    void nextScene();

    bool isCharacterSetSp() const { return characterSetSp_; }
    TitleProgress* getProgress() const;
    SceneWithPreload* getNextScene() const { return nextScene_; }
    const S_PROGRAM_BALOON& getCharacter(int i) const { return characters_[i]; }
    bool isHandingOver() const { return handingOver_; }

private:
    TitleSceneLayer() = default;
    void createClouds();
    void createCharacters();
    void updateClouds(float dt);
    void updateCharacter(int i, float dt);
    void setDepth(int i);
    engine::Vec2 farPoint(int i) const;

    SceneWithPreload* nextScene_ = nullptr;  // retained
    engine::Sprite* clouds_[CLOUD_COUNT] = {};
    S_PROGRAM_BALOON characters_[CHARACTER_COUNT];
    float launchCountdown_ = 0.5f;
    int launchIndex_ = 0;
    int depthBase_ = 0;
    bool characterSetSp_ = false;
    bool viewCreated_ = false;
    bool handingOver_ = false;
};

}  // namespace title
