#include "music_select/select/MusicSelectScene.h"

#include "app/transition/PreloadHolders.h"
#include "engine/base/log.h"
#include "engine/platform/file_utils.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "music_select/select/MusicSelectLayer.h"
#include "server/DeviceInformation.h"
#include "util/UI_Macro.h"

namespace music_select {

const std::vector<std::string>& MusicSelectScene::sheetFiles() {
    static const std::vector<std::string> sheets = {"base.plist",
                                                    "cloud.plist",
                                                    "menu.plist",
                                                    "papamama.plist",
                                                    "level_select.plist",
                                                    "medal.plist",
                                                    "mode_select.plist",
                                                    "number_w.plist",
                                                    "play_loading.plist",
                                                    "event_face.plist",
                                                    "mode_select_opening.plist"};
    return sheets;
}

const std::vector<std::string>& MusicSelectScene::imageFiles() {
    static const std::vector<std::string> images = {"papamama_window.png", "kiro_timemachine.png",
                                                    "round.png"};
    return images;
}

MusicSelectScene* MusicSelectScene::create() {
    auto* s = new MusicSelectScene();
    return engine::finishCreate(s, s->init());
}

bool MusicSelectScene::init() {
    if (!SceneWithPreload::init()) {
        return false;
    }
    setName("MusicSelectScene");
    layer_ = MusicSelectLayer::create();
    if (!layer_) {
        return false;
    }
    addChild(layer_);
    return true;
}

MusicSelectScene::~MusicSelectScene() {
    // Another screen may have loaded the same sheet meanwhile; the frames
    // and textures this scene brought go only when nobody else holds them.
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& sheet : registeredSheets_) {
        if (preload_holders::drop("sheet:" + sheet)) {
            frames->removeSpriteFramesFromFile(sheet);
        }
    }
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    for (size_t i = 0; i < loadedTextures_.size(); ++i) {
        if (preload_holders::drop("texture:" + loadedTextureNames_[i])) {
            textures->removeTexture(loadedTextures_[i]);
        }
        loadedTextures_[i]->release();
    }
}

void MusicSelectScene::preloadAsync() {
    if (started_) {
        return;
    }
    started_ = true;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> textures;
    for (const std::string& sheet : sheetFiles()) {
        if (!files->isFileExist(sheet)) {
            engine::log("MusicSelectScene: sheet %s not found", sheet.c_str());
            continue;
        }
        std::string texture = util::UI_Macro::getUseTexture(sheet);
        if (texture.empty()) {
            continue;
        }
        sheetByTexture_[texture] = sheet;
        textures.push_back(texture);
    }
    for (const std::string& image : imageFiles()) {
        textures.push_back(image);
    }
    expectedCount_ = static_cast<int>(textures.size());
    if (expectedCount_ == 0) {
        loaded_ = true;
        return;
    }
    for (const std::string& name : textures) {
        retain();  // the scene lives until every request has answered
        engine::TextureCache::getInstance()->addImageAsync(
            name, [this, name](engine::Texture2D* texture) {
                preloadAsyncCallback(texture, name);
                release();
            });
    }
}

void MusicSelectScene::preloadAsyncCallback(engine::Texture2D* texture, const std::string& file) {
    if (texture) {
        texture->retain();
        loadedTextures_.push_back(texture);
        loadedTextureNames_.push_back(file);
        preload_holders::hold("texture:" + file);
        if (auto it = sheetByTexture_.find(file); it != sheetByTexture_.end()) {
            if (engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(it->second,
                                                                                 texture)) {
                registeredSheets_.push_back(it->second);
                preload_holders::hold("sheet:" + it->second);
            }
        }
    } else {
        engine::log("MusicSelectScene: could not load %s", file.c_str());
    }
    ++loadedCount_;
    if (loadedCount_ >= expectedCount_) {
        loaded_ = true;
    }
}

float MusicSelectScene::progressPreload() {
    return expectedCount_ > 0
               ? static_cast<float>(loadedCount_) / static_cast<float>(expectedCount_)
               : 0.f;
}

void MusicSelectScene::onEnter() {
    SceneWithPreload::onEnter();
    if (entered_) {
        return;
    }
    entered_ = true;
    util::DeviceInformation::resetBadge();
    layer_->createView();
}

void MusicSelectScene::restoreScrollView() {
    layer_->restoreScrollView();
}

void MusicSelectScene::openDisconnect() {
    layer_->openDisconnect();
}

}  // namespace music_select
