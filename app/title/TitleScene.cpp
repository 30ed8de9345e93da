#include "app/title/TitleScene.h"

#include "app/title/TitleSceneLayer.h"
#include "engine/base/log.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "util/UI_Macro.h"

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

TitleScene::~TitleScene() {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& sheet : addedSheets_) {
        frames->removeSpriteFramesFromFile(sheet);
    }
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    for (engine::Texture2D* texture : loadedTextures_) {
        texture->release();
        textures->removeTexture(texture);
    }
}

std::vector<std::string> TitleScene::collectTextures() {
    sheetFiles_ = {"loading.plist",
                   std::string("op_chara") + (layer_->isCharacterSetSp() ? "_sp" : "") + ".plist"};
    std::vector<std::string> textures;
    for (const std::string& sheet : sheetFiles_) {
        std::string texture = util::UI_Macro::getUseTexture(sheet);
        if (texture.empty()) {
            engine::log("TitleScene: sheet %s names no picture", sheet.c_str());
            continue;
        }
        sheetByTexture_[texture] = sheet;
        textures.push_back(texture);
    }
    textures.push_back("opening.png");
    expectedCount_ = static_cast<int>(textures.size());
    return textures;
}

void TitleScene::preloadAsync() {
    if (loading_ || loaded_) {
        return;
    }
    loading_ = true;
    for (const std::string& name : collectTextures()) {
        retain();  // kept alive until every request has answered
        engine::TextureCache::getInstance()->addImageAsync(
            name, [this, name](engine::Texture2D* texture) {
                arrived(texture, name);
                release();
            });
    }
}

void TitleScene::preloadSync() {
    if (loading_ || loaded_) {
        return;
    }
    loading_ = true;
    for (const std::string& name : collectTextures()) {
        arrived(engine::TextureCache::getInstance()->addImage(name), name);
    }
}

void TitleScene::arrived(engine::Texture2D* texture, const std::string& file) {
    if (texture) {
        texture->retain();
        loadedTextures_.push_back(texture);
        if (auto it = sheetByTexture_.find(file); it != sheetByTexture_.end()) {
            if (engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(it->second,
                                                                                 texture)) {
                addedSheets_.push_back(it->second);
            }
        }
    } else {
        // A missing picture must not keep the title from moving on.
        engine::log("TitleScene: could not load %s", file.c_str());
    }
    if (++loadedCount_ >= expectedCount_) {
        loaded_ = true;
    }
}

float TitleScene::progressPreload() {
    return expectedCount_ > 0 ? static_cast<float>(loadedCount_) / expectedCount_ : 0.f;
}

void TitleScene::onEnter() {
    SceneWithPreload::onEnter();
    if (entered_) {
        return;
    }
    entered_ = true;
    if (!loading_ && !loaded_) {
        preloadSync();
    }
    layer_->createView();
}

}  // namespace title
