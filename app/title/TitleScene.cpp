/*
 * Puts the title layer in a scene and sees that the title's textures are requested before the
 * layer builds its view. A caller may start the loading early with preloadAsync(); if nothing was
 * started by the first onEnter(), it is done there on the spot.
 */
#include "app/title/TitleScene.h"

#include "app/title/TitleSceneLayer.h"
#include "engine/base/log.h"

namespace title {

TitleScene* TitleScene::scene() {
    return create();
}

TitleScene* TitleScene::create() {
    auto* s = new TitleScene();
    return engine::finishCreate(s, s->init());
}

bool TitleScene::init() {
    if (!SceneWithPreload::init()) {
        return false;
    }
    setName("TitleScene");
    layer_ = TitleSceneLayer::create();
    if (!layer_) {
        return false;
    }
    addChild(layer_);
    return true;
}

TitleScene::~TitleScene() = default;

void TitleScene::collectTextures() {
    // The layer picks its character set at random in its own init(), so it must exist before the
    // sheets are collected.
    const std::string characters =
        std::string("op_chara") + (layer_->isCharacterSetSp() ? "_sp" : "") + ".plist";
    for (const std::string& sheet : {std::string("loading.plist"), characters}) {
        preload_.addSheet(sheet);
    }
    preload_.addImage("opening.png");
}

void TitleScene::preloadAsync() {
    if (preload_.isStarted()) {
        return;
    }
    collectTextures();
    preload_.start(this);
}

void TitleScene::preloadSync() {
    if (preload_.isStarted()) {
        return;
    }
    collectTextures();
    preload_.loadNow();
}

float TitleScene::progressPreload() {
    return preload_.progress();
}

void TitleScene::onEnter() {
    SceneWithPreload::onEnter();
    // The view is built on the first entry only; later entries just run the base class.
    if (entered_) {
        return;
    }
    entered_ = true;
    if (!preload_.isStarted()) {
        preloadSync();
    }
    layer_->createView();
}

}  // namespace title
