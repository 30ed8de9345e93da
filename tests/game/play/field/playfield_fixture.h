/*
 * Gives play-field tests a known starting state and the helpers to move it along. SetUp points
 * settings, file search and audio at per-test replacements, starts a scene and resets the shared
 * game status. A test then calls install to put a chart in place, creates its nodes under the
 * scene, moves the music time and reads back what was played through takeEffects. The status,
 * chart manager and frame cache are singletons, so what a helper writes there is what the game
 * classes read.
 */
#pragma once
// Headless play-field fixture: a 384 x 576 design window without GL, a
// scratch settings file, a virtual audio backend that logs effects (with
// empty sample files to play), sprite frames made in code and charts
// installed straight into the chart manager.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/render/texture2d.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameStatus.h"
#include "tests/support/engine_fixture.h"

namespace tapband_test {

class PlayfieldTest : public EngineTest {
protected:
    // Charts are stored and looked up under this id, so install and the status set in SetUp must
    // use the same one.
    static constexpr int kMusic = 9301;
    // Goes into the game status and into the sample names made by install. If the two differed,
    // notes would ask for files that were never created.
    static constexpr int kInstrument = 3;
    static constexpr float kWidth = 384.f;
    static constexpr float kHeight = 576.f;

    PlayfieldTest()
        : EngineTest(HarnessOptions{false, static_cast<int>(kWidth), static_cast<int>(kHeight)}) {}
    explicit PlayfieldTest(bool gl)
        : EngineTest(HarnessOptions{gl, static_cast<int>(kWidth), static_cast<int>(kHeight)}) {}

    void SetUp() override {
        EngineTest::SetUp();
        // A skip in the base SetUp leaves only that function, so it has to be checked again here
        // before the engine is used.
        if (IsSkipped()) {
            return;
        }
        // One directory per test: CTest runs tests of this fixture in parallel processes.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir_ = std::filesystem::path(TAPBAND_BINARY_DIR) / "test_tmp" / "playfield" /
               (std::string(info->test_suite_name()) + "." + info->name());
        // Clears what an interrupted run may have left, so a stale sample or settings file cannot
        // change the result.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::UserDefault::getInstance()->setFilePath((dir_ / "settings.txt").string());
        engine::FileUtils::getInstance()->addSearchPath(dir_.string());
        auto backend = std::make_unique<engine::VirtualAudioBackend>();
        // The pointer is taken before ownership moves to the audio engine. It is borrowed and is
        // valid as long as the engine keeps this backend.
        audio_ = backend.get();
        engine::SimpleAudioEngine::getInstance()->setBackend(std::move(backend));
        for (const char* se : {"se8821.mp3", "se8840.mp3", "se8804.mp3", "se8804_2.mp3"}) {
            touchFile(se);
        }
        // Window and design size are equal, so one point is one pixel and tests can use scene
        // coordinates to read pixels.
        useView(kWidth, kHeight, kWidth, kHeight, engine::ResolutionPolicy::EXACT_FIT);
        scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene);
        step();
        gs = game::GameStatus::getInstance();
        // Tests change these status fields freely. Each one is written again here so that no test
        // depends on the one before it.
        gs->playerType = game::GameDefine::GAME_PLAYER_1P;
        gs->timingSetting = false;
        gs->paused = false;
        gs->tutorial = false;
        gs->hasBackPanels = false;
        gs->feverReached = false;
        gs->instrumentId = kInstrument;
        gs->setMusicID(kMusic);
        gs->onTapClear();
    }

    void TearDown() override {
        EngineTest::TearDown();
        // The overload with an error code does not throw, so a failed clean-up cannot fail the
        // test. After a skip dir_ is still empty and nothing is removed.
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    void touchFile(const std::string& name) {
        std::ofstream(dir_ / name) << "x";
        // A lookup made before the file existed may be cached, so the cache is dropped after each
        // new file.
        engine::FileUtils::getInstance()->purgeCachedEntries();
    }

    // Time is in seconds and place is the pad index. With the defaults and instrument 3 a note
    // plays I3_C4.mp3.
    struct Note {
        float time;
        int place;
        game::GameDefine::PLAY_SIDE side = game::GameDefine::PLAY_SIDE_C;
        int soundType = 1;
        int number = 4;
    };

    // Installs a chart at 120 bpm from t = 0 (a note at beat b sits at b / 2 s)
    // and starts a game of that type, difficulty and grid.
    game::GameMusicDataScore* install(game::GameDefine::GAME_TYPE type,
                                      game::GameDefine::GAME_DIFFICULTY_TYPE difficulty, int grid,
                                      const std::vector<Note>& notes) {
        // Type, difficulty and grid are set before the data level is read from the same status,
        // and the chart is stored under that level.
        gs->setGameType(type);
        gs->difficulty = difficulty;
        gs->gridColumns = gs->gridRows = grid;
        const int level = gs->getDataLevel();
        auto* m = game::GameMusicDataManager::getInstance();
        m->loadMusicData(kMusic, level);
        auto score = std::make_unique<game::GameMusicDataScore>(
            kMusic, static_cast<game::GameDefine::GAME_DATA_LEVEL_TYPE>(level));
        for (const Note& n : notes) {
            // 120 bpm is 2 beats a second at 480 ticks each, so 1 s becomes tick 960. Adding 0.5
            // rounds to the nearest tick instead of cutting off. The factor 2 has to agree with
            // the tempo event added below.
            const int ticks = static_cast<int>(n.time * 2.f * 480.f + 0.5f);
            score->pushBackNote(std::make_unique<game::GameMusicDataNote>(
                ticks, n.time, 0, n.side, n.place,
                static_cast<game::GameDefine::SOUND_TYPE>(n.soundType), n.number, false));
            score->noteCount[n.side] += 1;
            std::string file;
            // The sample is created only when the sound type and number have a file name.
            if (game::GameDefine::getInstrumentFileName(file, kInstrument, n.soundType, n.number)) {
                touchFile(file);
            }
        }
        score->pushBackBpm(std::make_unique<game::GameMusicDataBpmEvent>(120.f, 0, 0.f));
        score->setMusicDurationSeconds(60.f);
        // The chart manager takes ownership of the score. The raw pointer is returned so that a
        // test can still add to the chart, for instance rhythm sounds.
        game::GameMusicDataScore* raw = score.get();
        m->getMusicData(kMusic)->updateScore(level, std::move(score));
        // Time and score are reset after the chart is in place, so the new game starts from this
        // chart.
        gs->resetMusicTime();
        gs->initGameScore();
        return raw;
    }

    // Effects played since the last call.
    std::vector<std::string> takeEffects() {
        std::vector<std::string> out;
        for (const auto& e : audio_->effectsLog()) {
            // Only the file name is kept, so tests can compare without the scratch directory's
            // path.
            out.push_back(std::filesystem::path(e.path).filename().string());
        }
        audio_->clearEffectsLog();
        return out;
    }

    // A picture of w x h points in the sprite-frame cache (no GL needed).
    void addFrame(const std::string& name, float w = 80.f, float h = 80.f) {
        // There is no pixel data, only a size, which is enough for layout checks but not for
        // reading colours back.
        engine::Texture2D* t = engine::Texture2D::createWithData(
            nullptr, 0, engine::PixelFormat::RGBA8888, static_cast<int>(w), static_cast<int>(h),
            engine::Size(w, h));
        engine::SpriteFrameCache::getInstance()->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(t, engine::Rect(0, 0, w, h)), name);
    }

    engine::Scene* scene = nullptr;
    game::GameStatus* gs = nullptr;
    engine::VirtualAudioBackend* audio_ = nullptr;
    std::filesystem::path dir_;
};

}  // namespace tapband_test
