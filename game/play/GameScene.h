#pragma once
// The game scene: preloads the pictures and sounds one game needs, then holds
// the one GameSceneLayer that plays the song. Created by music select (or
// quick play) after the settings were written into GameStatus and the chart
// loaded.

#include <map>
#include <string>
#include <vector>

#include "app/transition/EyeCatchLayer.h"
#include "app/transition/SceneWithPreload.h"
#include "app/transition/TexturePreload.h"
#include "game/chart/GameDefine.h"

namespace engine {
class Texture2D;
}

namespace game {

class GameSceneLayer;

class GameScene : public SceneWithPreload, public DevicePauseHandler {
public:
    static GameScene* create();
    bool init() override;
    ~GameScene() override;

    // Builds the preload lists from GameStatus (called by create).
    void pickupPreload();
    // Chooses a character's art: its big sheet, else its four frame images,
    // else the fallbacks. levelUp asks for the level-up art; on return it says
    // whether level-up art was actually loaded (the characters' scale follows it).
    void setLoadFile(CHARACTER_TYPE character, GameDefine::GAME_TYPE type, bool flag, bool& big,
                     bool& levelUp);

    void preloadAsync() override;
    void preloadAsyncCallback(engine::Texture2D* texture, const std::string& file);
    float progressPreload() override;
    bool isLoaded() override { return preload_.isLoaded(); }

    void onEnter() override;
    void onPauseDevice() override;

    GameSceneLayer* getLayer() const { return layer_; }
    const std::vector<std::string>& getSheetFiles() const { return sheetFiles_; }
    const std::vector<std::string>& getImageFiles() const { return imageFiles_; }
    const std::vector<std::string>& getSoundFiles() const { return soundFiles_; }
    int getExpectedCount() const { return preload_.getExpectedCount(); }
    int getLoadedCount() const { return preload_.getLoadedCount(); }

    // Character art names (the game-type word, character id, side R or L,
    // "_B" for the big form). Character 1 has level-up art from the story.
    static std::string characterSheetName(GameDefine::GAME_TYPE type, CHARACTER_TYPE character,
                                          char side, bool big, bool levelUp);
    // The loading curtain's look for the game the status describes.
    static EyeCatchLayer::S_GAME_KIND curtainKind();
    static std::string characterFrameName(GameDefine::GAME_TYPE type, CHARACTER_TYPE character,
                                          char side, int frame, bool big, bool levelUp);
    // The pad set and background used in this game (`GameServices`).
    static int selectedPanelId();
    static int selectedBackgroundId();

private:
    GameSceneLayer* layer_ = nullptr;
    std::vector<std::string> animationFiles_;
    std::vector<std::string> sheetFiles_;
    std::vector<std::string> imageFiles_;
    std::vector<std::string> soundFiles_;
    TexturePreload preload_{"GameScene"};
    bool entered_ = false;
};

}  // namespace game
