#pragma once
// The title screen: an opening over a sky with drifting clouds and flying
// characters, a progress bar, the start-up chain behind it and the home
// scene preloading at the same time; when both are done it fades to white
// and hands over.

#include <map>
#include <string>
#include <vector>

#include "app/transition/SceneWithPreload.h"

namespace engine {
class Texture2D;
}

namespace title {

class TitleSceneLayer;

class TitleScene : public SceneWithPreload {
public:
    // The scene with its layer added.
    static TitleScene* scene();
    static TitleScene* create();
    bool init() override;
    ~TitleScene() override;

    void preloadAsync() override;
    void preloadSync();
    float progressPreload() override;
    bool isLoaded() override { return loaded_; }
    void onEnter() override;

    TitleSceneLayer* getLayer() const { return layer_; }

private:
    TitleScene() = default;
    // The sheets and pictures, with what each texture belongs to; returns
    // the textures to load.
    std::vector<std::string> collectTextures();
    void arrived(engine::Texture2D* texture, const std::string& file);

    std::vector<std::string> sheetFiles_;
    std::map<std::string, std::string> sheetByTexture_;
    std::vector<engine::Texture2D*> loadedTextures_;  // retained
    std::vector<std::string> addedSheets_;
    int expectedCount_ = 0;
    int loadedCount_ = 0;
    bool loading_ = false;
    bool loaded_ = false;
    bool entered_ = false;
    TitleSceneLayer* layer_ = nullptr;
};

}  // namespace title
