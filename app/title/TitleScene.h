#pragma once
// The title screen: an opening over a sky with drifting clouds and flying
// characters, a progress bar, the start-up chain behind it and the home
// scene preloading at the same time; when both are done it fades to white
// and hands over.

#include <string>
#include <vector>

#include "app/transition/SceneWithPreload.h"
#include "app/transition/TexturePreload.h"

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
    bool isLoaded() override { return preload_.isLoaded(); }
    void onEnter() override;

    TitleSceneLayer* getLayer() const { return layer_; }

private:
    TitleScene() = default;
    // Queues the sheets and pictures of the title.
    void collectTextures();

    TexturePreload preload_{"TitleScene"};
    bool entered_ = false;
    TitleSceneLayer* layer_ = nullptr;
};

}  // namespace title
