#pragma once
// The music select scene: loads its sprite sheets and pictures before it is
// shown, then builds its layer when it enters the stage.

#include <map>
#include <string>
#include <vector>

#include "app/transition/SceneWithPreload.h"
#include "music_select/information/BrowserCallback.h"

namespace engine {
class Texture2D;
}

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
    bool isLoaded() override { return loaded_; }
    void onEnter() override;

    void restoreScrollView() override;
    void openDisconnect();
    MusicSelectLayer* getLayer() const { return layer_; }
    int getExpectedCount() const { return expectedCount_; }
    int getLoadedCount() const { return loadedCount_; }

protected:
    MusicSelectScene() = default;

private:
    void preloadAsyncCallback(engine::Texture2D* texture, const std::string& file);

    MusicSelectLayer* layer_ = nullptr;
    std::map<std::string, std::string> sheetByTexture_;
    std::vector<engine::Texture2D*> loadedTextures_;
    std::vector<std::string> loadedTextureNames_;
    std::vector<std::string> registeredSheets_;
    int expectedCount_ = 0;
    int loadedCount_ = 0;
    bool started_ = false;
    bool loaded_ = false;
    bool entered_ = false;
};

}  // namespace music_select
