#include "app/shell/WhiteStartScene.h"

#include "engine/layers/layer_color.h"

WhiteStartScene* WhiteStartScene::create() {
    auto* s = new WhiteStartScene();
    if (s->init()) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}

bool WhiteStartScene::init() {
    if (!SceneWithPreload::init()) {
        return false;
    }
    addChild(engine::LayerColor::create(engine::Color4B(255, 255, 255, 255)));
    return true;
}
