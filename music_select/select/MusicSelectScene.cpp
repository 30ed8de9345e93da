/*
 * Splits the scene's start-up into steps that must run in order. Creation makes the layer but does
 * not build its view, preloadAsync queues the sheets and pictures and starts loading them, and the
 * first onEnter has the layer build its view. Progress is read straight from the preload object,
 * and the later calls for scrolling and disconnecting are handed on to the layer.
 */
#include "music_select/select/MusicSelectScene.h"

#include "engine/base/log.h"
#include "music_select/select/MusicSelectLayer.h"
#include "server/DeviceInformation.h"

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
    // Without a layer the scene refuses to initialise, because onEnter and the forwarding methods
    // use layer_ with no null check.
    if (!layer_) {
        return false;
    }
    addChild(layer_);
    return true;
}

MusicSelectScene::~MusicSelectScene() = default;

void MusicSelectScene::preloadAsync() {
    // A second call must not queue the same files again while the first load is running or after
    // it has finished.
    if (preload_.isStarted()) {
        return;
    }
    for (const std::string& sheet : sheetFiles()) {
        preload_.addSheet(sheet);
    }
    for (const std::string& image : imageFiles()) {
        preload_.addImage(image);
    }
    preload_.start(this);
}

float MusicSelectScene::progressPreload() {
    return preload_.progress();
}

void MusicSelectScene::onEnter() {
    SceneWithPreload::onEnter();
    // The engine can enter a scene more than once, for example when a scene pushed over it is
    // popped. The flag keeps the badge reset and the view building to the first entry, while the
    // base class still sees each one.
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
