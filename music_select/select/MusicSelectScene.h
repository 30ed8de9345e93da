#pragma once
// The music select scene: loads its sprite sheets and pictures before it is
// shown, then builds its layer when it enters the stage.

#include <string>
#include <vector>

#include "app/transition/SceneWithPreload.h"
#include "app/transition/TexturePreload.h"
#include "music_select/information/BrowserCallback.h"

namespace music_select {

class MusicSelectLayer;

class MusicSelectScene : public SceneWithPreload, public BrowserScrollRestorer {
public:
    static const std::vector<std::string>& sheetFiles();
    static const std::vector<std::string>& imageFiles();

    static MusicSelectScene* create();
    bool init() override;
    ~MusicSelectScene() override;

    void preloadAsync() override;
    float progressPreload() override;
    bool isLoaded() override { return preload_.isLoaded(); }
    void onEnter() override;

    void restoreScrollView() override;
    void openDisconnect();
    MusicSelectLayer* getLayer() const { return layer_; }
    int getExpectedCount() const { return preload_.getExpectedCount(); }
    int getLoadedCount() const { return preload_.getLoadedCount(); }

protected:
    MusicSelectScene() = default;

private:
    MusicSelectLayer* layer_ = nullptr;
    TexturePreload preload_{"MusicSelectScene"};
    bool entered_ = false;
};

}  // namespace music_select
