/*
 * Entering this scene requests the home scene, and a per-frame callback then polls the switch
 * until it replaces this scene.
 */
#include "app/transition/GameNextSceneBlancScene.h"

#include "app/services/GameServices.h"
#include "engine/layers/layer_color.h"

namespace game {

GameNextSceneBlancScene* GameNextSceneBlancScene::create() {
    auto* s = new GameNextSceneBlancScene();
    return engine::finishCreate(s, s->init());
}

bool GameNextSceneBlancScene::init() {
    if (!SceneWithPreload::init()) {
        return false;
    }
    setName("GameNextSceneBlancScene");
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)));
    return true;
}

void GameNextSceneBlancScene::onEnter() {
    SceneWithPreload::onEnter();
    onNextScene(GameServices::current().homeScene());
}

// Polling stops here even if no switch happened; a scene still pending stays retained until the
// destructor of switch_ cancels it.
void GameNextSceneBlancScene::onExit() {
    unschedule(&GameNextSceneBlancScene::waitLoadScene);
    SceneWithPreload::onExit();
}

void GameNextSceneBlancScene::onNextScene(SceneWithPreload* next) {
    // A refused request, null or made while another is pending, schedules nothing and leaves any
    // running poll alone.
    if (switch_.request(next)) {
        schedule(&GameNextSceneBlancScene::waitLoadScene);
    }
}

void GameNextSceneBlancScene::waitLoadScene(float) {
    if (switch_.poll()) {
        unschedule(&GameNextSceneBlancScene::waitLoadScene);
    }
}

}  // namespace game
