#include "app/shell/WhiteStartScene.h"

#include "engine/layers/layer_color.h"

WhiteStartScene* WhiteStartScene::create() {
    auto* s = new WhiteStartScene();
    return engine::finishCreate(s, s->init());
}

bool WhiteStartScene::init() {
    if (!SceneWithPreload::init()) {
        return false;
    }
    setName("WhiteStartScene");
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)));
    return true;
}
