#pragma once
// The first screen of every launch and restart: waits for the device
// identifier, loads its animation, plays it with the launcher jingle while
// the title scene preloads, turns white and hands over to the title.

#include <map>
#include <string>
#include <vector>

#include "app/transition/TexturePreload.h"
#include "engine/anim/sam_node.h"
#include "engine/layers/layer_color.h"
#include "server/Users.h"

class SceneWithPreload;

namespace engine {
class Texture2D;
}

class SplashScene : public engine::LayerColor, public engine::SamListener {
public:
    enum TAG { TAG_ANIMATION = 1, TAG_VEIL = 2 };
    static constexpr const char* SECTION = "pmode_splash";
    static constexpr const char* JINGLE = "pukalo.mp3";

    // A scene holding one splash layer, named "SplashScene".
    static SceneWithPreload* scene();
    static SplashScene* create();
    bool init() override;
    ~SplashScene() override;

    void checkUuid(float dt);
    void preloadAsync();
    void OnAnimSectionEnd(int id, const std::string& name) override;
    void endFade();
    void checkPreload(float dt);
    void nextScene();

    void keyBackClicked() override;
    void keyMenuClicked() override;

    int getExpectedCount() const { return preload_.getExpectedCount(); }
    int getLoadedCount() const { return preload_.getLoadedCount(); }
    SceneWithPreload* getTitleScene() const { return titleScene_; }
    bool isProceeding() const { return proceeding_; }

private:
    SplashScene() = default;
    int onUsers(Tovalo::TovaloUsers* users, Tovalo::TovaloUsers::NOTIFICATION_TYPE type);
    void proceed();
    void startAnimation();

    std::vector<std::string> animationFiles_{"splash.sam"};
    std::vector<std::string> sheetFiles_;
    std::vector<std::string> imageFiles_;
    std::map<std::string, std::string> animationByTexture_;
    TexturePreload preload_{"SplashScene"};
    Tovalo::TovaloUsers* users_ = nullptr;    // retained
    SceneWithPreload* titleScene_ = nullptr;  // retained
    bool proceeding_ = false;
};
