#pragma once
// A real game scene on a packaged song: the built package, virtual audio on
// the manual clock, a scratch writable directory and settings file.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/services/GameServices.h"
#include "app/shell/GameSceneQuickPlay.h"
#include "app/transition/SceneWithPreload.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameScene.h"
#include "game/play/GameSceneLayer.h"
#include "game/play/GameStatus.h"
#include "game/play/field/GameTutorialImage.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/packaged_content.h"
#include "util/AbsoluteTime.h"
#include "util/SoundManager.h"

namespace game_scene_test {

// Where home leads in these tests.
class HomeScene : public SceneWithPreload {
public:
    static HomeScene* create() {
        auto* s = new HomeScene();
        return engine::finishCreate(s, s->init());
    }
    void preloadAsync() override {}
    float progressPreload() override { return 1.f; }
    bool isLoaded() override { return true; }
};

class GameScenePlayTest : public tapband_test::EngineTest {
protected:
    GameScenePlayTest() = default;
    explicit GameScenePlayTest(const tapband_test::HarnessOptions& options) : EngineTest(options) {}
    void SetUp() override {
        EngineTest::SetUp();
        useView(kWidth, kHeight, kWidth, kHeight, engine::ResolutionPolicy::EXACT_FIT);
        auto backend = std::make_unique<engine::VirtualAudioBackend>();
        device_ = backend.get();
        engine::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
        if (!tapband_test::usePackagedContent(
                dir_.path(), {"musics", "images", "SE", "splash", "string", "only_android"})) {
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        // The first-play tap window is covered by its own tests.
        engine::UserDefault::getInstance()->setBoolForKey(
            game::GameTutorialImage::g_SaveKey[game::GameTutorialImage::SHOW_TYPE_TAP], true);
        GameServices::current().createHomeScene = [] { return HomeScene::create(); };
    }

    // Prepares the song and runs its game scene once it has loaded.
    game::GameSceneLayer* start(game::GameSceneQuickPlay::S_OPTIONS o, bool autoplay) {
        options_ = o;
        if (!game::GameSceneQuickPlay::prepare(o)) {
            ADD_FAILURE() << "song " << o.musicId << " could not be prepared";
            return nullptr;
        }
        game::GameScene* scene = game::GameScene::create();
        scene->retain();  // as the scene switcher does while it loads
        scene->preloadAsync();
        if (!waitUntil([scene] { return scene->isLoaded(); })) {
            ADD_FAILURE() << "preload did not finish";
        }
        engine::Director::getInstance()->replaceScene(scene);
        scene->release();
        step();
        layer_ = scene->getLayer();
        layer_->setAutoplay(autoplay);
        return layer_;
    }
    // Frames until the result screen (or the setting's end menu) is up.
    bool playToEnd(double dt = 1.0 / 60.0) {
        return waitUntil([&] { return layer_->getChildByTag(game::GameSceneLayer::TAG_RESULT); },
                         static_cast<int>(80.0 / dt), dt);
    }
    // What the game reported, kept unsent by the default server.
    static const std::deque<GameServerCall>& serverCalls() {
        static const std::deque<GameServerCall> none;
        auto* queued = dynamic_cast<QueuedGameServer*>(GameServices::current().server.get());
        return queued ? queued->pending() : none;
    }
    float musicTime() const { return game::GameStatus::getInstance()->getMusicTime(); }

    static game::GameSceneQuickPlay::S_OPTIONS song(
        int id, game::GameDefine::GAME_TYPE type, game::GameDefine::GAME_DIFFICULTY_TYPE d,
        game::GameDefine::GAME_PLAYER_TYPE p = game::GameDefine::GAME_PLAYER_1P) {
        game::GameSceneQuickPlay::S_OPTIONS o;
        o.musicId = id;
        o.type = type;
        o.difficulty = d;
        o.players = p;
        return o;
    }

    static constexpr float kWidth = 384.f;
    static constexpr float kHeight = 683.f;
    tapband_test::ScratchDir dir_;
    engine::VirtualAudioBackend* device_ = nullptr;
    game::GameSceneLayer* layer_ = nullptr;
    game::GameSceneQuickPlay::S_OPTIONS options_;
};

}  // namespace game_scene_test
