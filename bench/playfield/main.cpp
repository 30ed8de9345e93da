// CPU cost per frame of the performance-mode music sheet: a 4 x 4 two-player
// grid with a dense chart (a note on every pad on every beat at 180 bpm) and
// a child tapping every note somewhere inside its windows. Reported as the
// sheet's own logic (placing, judging, misses, pad updates) and as the whole
// frame (director update + visit), headless without GL and, when an
// offscreen context can be made, with GL drawing and its draw calls.
//
// It also measures how far from their aim taps are judged: taps at seeded
// random instants between frames, at 60 and 30 frames per second, once judged
// at the frame that handles them (no event instant, as input used to be) and
// once at the instant each touch carries; the error distribution of both is
// printed side by side.
//
// Pad pictures are frames made in code on one shared texture (the real
// sheets hold one texture per side as well), so the figures do not depend on
// the generated art.
//
// Per frame, the main thread's own CPU time (its thread clock: the software
// renderer's workers are not in it) is printed as p50/p95/p99/max for the
// sheet's logic and for the whole frame.
//
// Usage: bench_playfield [--no-gl] [--seconds N]

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/frame_figures.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/base/clock.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "engine/host/offscreen_gl.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_state.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture2d.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite_frame.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/chart/GameMusicDataManager.h"
#include "game/play/GameStatus.h"
#include "game/play/field/GameMusicSheet.h"
#include "game/play/field/GamePanel.h"
#include "util/Random.h"

namespace {

using D = game::GameDefine;

constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr int kMusic = 9901;
constexpr float kBpm = 180.f;
constexpr float kFirstNote = 2.f;

class BenchView : public engine::GLView {
public:
    explicit BenchView(bool gl) : gl_(gl) {}
    bool hasGL() const override { return gl_; }
    void swapBuffers() override {}

private:
    bool gl_;
};

// Every pad and result frame of pad set 0, the badges, the plate corner and the
// digits as 80 x 80 cells of one texture.
void addPadFrames() {
    std::vector<uint8_t> pixels(1024 * 1024 * 4, 200);
    engine::Texture2D* texture = engine::Texture2D::createWithData(
        pixels.data(), pixels.size(), engine::PixelFormat::RGBA8888, 1024, 1024,
        engine::Size(1024, 1024));
    auto* cache = engine::SpriteFrameCache::getInstance();
    int cell = 0;
    auto add = [&](const std::string& name) {
        const float x = static_cast<float>((cell % 12) * 80);
        const float y = static_cast<float>((cell / 12) * 80);
        ++cell;
        cache->addSpriteFrame(
            engine::SpriteFrame::createWithTexture(texture, engine::Rect(x, y, 80, 80)), name);
    };
    for (int side = 0; side < 2; ++side) {
        for (int f = 0; f < game::GamePanel::NOTE_ANIMATION_NUM_NORMAL; ++f) {
            add(game::GamePanel::panelImageName(0, side, game::GamePanel::PANEL_TYPE_NOTE, f,
                                                false));
        }
        for (int type = game::GamePanel::PANEL_TYPE_OK;
             type <= game::GamePanel::PANEL_TYPE_VERY_GOOD; ++type) {
            for (int f = 0; f < game::GamePanel::NOTE_ANIMATION_NUM_RESULT; ++f) {
                add(game::GamePanel::panelImageName(0, side, type, f, false));
            }
        }
    }
    for (const char* badge :
         {"panel_result_OK.png", "panel_result_GOOD.png", "panel_result_VGOOD.png", "round.png"}) {
        add(badge);
    }
    for (int d = 0; d < 10; ++d) {
        add("number_w_" + std::to_string(d) + ".png");
    }
}

// The 4 x 4 two-player game both charts play, and its empty score.
std::unique_ptr<game::GameMusicDataScore> startTwoPlayerHardChart() {
    game::GameStatus* gs = game::GameStatus::getInstance();
    gs->setGameType(D::GAME_TYPE_PLAY);
    gs->playerType = D::GAME_PLAYER_2P;
    gs->difficulty = D::GAME_DIFFICULTY_HARD;
    gs->gridColumns = gs->gridRows = 4;
    gs->instrumentId = 1;
    gs->setMusicID(kMusic);
    game::GameMusicDataManager::getInstance()->loadMusicData(kMusic, D::GAME_DATA_LEVEL_4X4);
    return std::make_unique<game::GameMusicDataScore>(kMusic, D::GAME_DATA_LEVEL_4X4);
}

// A note on each of the 16 pads on every beat for the given length.
int installDenseChart(float seconds) {
    auto score = startTwoPlayerHardChart();
    game::GameStatus* gs = game::GameStatus::getInstance();
    auto* m = game::GameMusicDataManager::getInstance();
    const float beatSeconds = 60.f / kBpm;
    const int beats = static_cast<int>(seconds / beatSeconds);
    for (int b = 0; b < beats; ++b) {
        for (int pad = 0; pad < 16; ++pad) {
            D::PLAY_SIDE side = D::PLAY_SIDE_C;
            game::GameMusicDataScore::checkPlace(D::GAME_DATA_LEVEL_4X4, pad, side);
            score->pushBackNote(std::make_unique<game::GameMusicDataNote>(
                480 * b + 480 * 4, kFirstNote + beatSeconds * static_cast<float>(b), 0, side, pad,
                D::SOUND_TYPE_C, 4, false));
            score->noteCount[side] += 1;
        }
    }
    score->pushBackBpm(std::make_unique<game::GameMusicDataBpmEvent>(kBpm, 0, 0.f));
    score->setMusicDurationSeconds(seconds + kFirstNote + 2.f);
    m->getMusicData(kMusic)->updateScore(D::GAME_DATA_LEVEL_4X4, std::move(score));
    gs->resetMusicTime();
    gs->initGameScore();
    return beats * 16;
}

struct Result {
    double sheetMs = 0;
    double sheetMaxMs = 0;
    double frameMs = 0;
    uint32_t drawCalls = 0;
    uint32_t maxDrawCalls = 0;
    int judged = 0;
    int missed = 0;
    std::vector<double> sheetCpuMs, frameCpuMs;  // thread CPU per frame
};

Result run(float seconds, bool withGL, engine::ManualClock& clock) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    addPadFrames();
    const int notes = installDenseChart(seconds);
    game::GameStatus* gs = game::GameStatus::getInstance();

    engine::Scene* scene = engine::Scene::create();
    game::GameMusicSheet* sheet = game::GameMusicSheet::create(0);
    const engine::Size win = director->getWinSize();
    sheet->setPosition(engine::Vec2(win.width / 2.f, win.height / 2.f));
    scene->addChild(sheet, 0, 74);
    director->runWithScene(scene);

    const float beatSeconds = 60.f / kBpm;
    const float dt = 1.f / 60.f;
    const int frames = static_cast<int>((seconds + kFirstNote + 1.f) / dt);
    engine::MonotonicClock real;
    Result r;
    int64_t sheetMicros = 0;
    int64_t frameMicros = 0;
    int64_t sheetMax = 0;
    for (int i = 0; i < frames; ++i) {
        const float t = static_cast<float>(i) * dt;
        clock.advanceMicros(16'667);
        gs->setMusicTime(t);
        // Each pad is tapped once per beat, at an offset that walks through the
        // very-good, good and ok windows; every seventh beat it is left alone
        // so that misses are counted too.
        const float sinceFirst = t - kFirstNote + 0.3f;
        if (sinceFirst >= 0.f) {
            const int beat = static_cast<int>(sinceFirst / beatSeconds);
            const float prev = t - dt - kFirstNote + 0.3f;
            const bool newBeat = prev < 0.f || static_cast<int>(prev / beatSeconds) != beat;
            if (newBeat && beat % 7 != 6) {
                for (int pad = 0; pad < 16; ++pad) {
                    if ((pad + beat) % 3 == 0) {
                        gs->onTap(pad);
                        gs->offTap(pad);
                    }
                }
            }
            const float phase = sinceFirst - static_cast<float>(beat) * beatSeconds;
            if (phase >= 0.25f && phase < 0.25f + dt && beat % 7 != 6) {
                for (int pad = 0; pad < 16; ++pad) {
                    if ((pad + beat) % 3 != 0) {
                        gs->onTap(pad);
                        gs->offTap(pad);
                    }
                }
            }
        }
        const double c0 = bench::threadCpuSeconds();
        const int64_t t0 = real.nowMicros();
        sheet->update(dt);
        const double c1 = bench::threadCpuSeconds();
        const int64_t t1 = real.nowMicros();
        director->mainLoop();
        const int64_t t2 = real.nowMicros();
        const double c2 = bench::threadCpuSeconds();
        if (withGL) {
            glFinish();
        }
        if (i >= 60) {  // after a second of warm-up
            sheetMicros += t1 - t0;
            sheetMax = std::max(sheetMax, t1 - t0);
            frameMicros += t2 - t0;
            r.sheetCpuMs.push_back((c1 - c0) * 1000.0);
            r.frameCpuMs.push_back((c2 - c0) * 1000.0);
            if (director->getRenderer()) {
                const uint32_t draws = director->getRenderer()->drawCallsLastFrame();
                r.maxDrawCalls = std::max(r.maxDrawCalls, draws);
                r.drawCalls += draws;
            }
        }
    }
    const int counted = std::max(1, frames - 60);
    r.sheetMs = static_cast<double>(sheetMicros) / 1000.0 / counted;
    r.sheetMaxMs = static_cast<double>(sheetMax) / 1000.0;
    r.frameMs = static_cast<double>(frameMicros) / 1000.0 / counted;
    r.drawCalls /= static_cast<uint32_t>(counted);
    for (int side = 0; side < 2; ++side) {
        for (int res : {D::NOTE_RESULT_OK, D::NOTE_RESULT_GOOD, D::NOTE_RESULT_VERY_GOOD}) {
            r.judged += gs->getNoteResultCount(side, res);
        }
        r.missed += gs->getNoteResultCount(side, D::NOTE_RESULT_MISS);
    }
    std::printf("  chart: %d notes, %d judged, %d missed (later notes replace earlier ones)\n",
                notes, r.judged, r.missed);
    director->reset();
    game::GameMusicDataManager::getInstance()->deleteMusicData(kMusic, D::GAME_DATA_LEVEL_4X4);
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    return r;
}

// One note every 0.4 s, pads in turn, on the same 4 x 4 two-player grid.
void installSparseChart(int count) {
    auto score = startTwoPlayerHardChart();
    game::GameStatus* gs = game::GameStatus::getInstance();
    auto* m = game::GameMusicDataManager::getInstance();
    for (int i = 0; i < count; ++i) {
        const int pad = i % 16;
        D::PLAY_SIDE side = D::PLAY_SIDE_C;
        game::GameMusicDataScore::checkPlace(D::GAME_DATA_LEVEL_4X4, pad, side);
        score->pushBackNote(std::make_unique<game::GameMusicDataNote>(
            480 * i, kFirstNote + 0.4f * static_cast<float>(i), 0, side, pad, D::SOUND_TYPE_C, 4,
            false));
        score->noteCount[side] += 1;
    }
    score->pushBackBpm(std::make_unique<game::GameMusicDataBpmEvent>(kBpm, 0, 0.f));
    score->setMusicDurationSeconds(kFirstNote + 0.4f * static_cast<float>(count) + 2.f);
    m->getMusicData(kMusic)->updateScore(D::GAME_DATA_LEVEL_4X4, std::move(score));
    gs->resetMusicTime();
    gs->initGameScore();
}

// Judged offset minus aimed offset, in ms, of every note tapped once at a
// random instant inside its very-good window.
std::vector<double> tapErrors(int fps, bool eventTime, engine::ManualClock& clock) {
    constexpr int kNotes = 400;
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    addPadFrames();
    installSparseChart(kNotes);
    game::GameStatus* gs = game::GameStatus::getInstance();
    engine::Scene* scene = engine::Scene::create();
    game::GameMusicSheet* sheet = game::GameMusicSheet::create(0);
    const engine::Size win = director->getWinSize();
    sheet->setPosition(engine::Vec2(win.width / 2.f, win.height / 2.f));
    scene->addChild(sheet, 0, 74);
    director->runWithScene(scene);

    util::Random::getInstance()->seed(15);
    struct Tap {
        int64_t at;
        float aim;
        int pad;
    };
    const int64_t origin = clock.nowMicros();
    std::vector<Tap> taps;
    for (int i = 0; i < kNotes; ++i) {
        const float aim = (util::Random::getInstance()->nextFloat() - 0.5f) * 0.18f;
        const double when = kFirstNote + 0.4 * i + aim;
        taps.push_back({origin + static_cast<int64_t>(when * 1e6 + 0.5), aim, i % 16});
    }
    engine::TouchDispatcher* touches = director->getTouchDispatcher();
    const int64_t step = (1'000'000 + fps / 2) / fps;
    size_t next = 0;
    const float end = kFirstNote + 0.4f * kNotes + 1.f;
    while (gs->getMusicTime() < end) {
        const int64_t frameAt = clock.nowMicros() + step;
        for (; next < taps.size() && taps[next].at <= frameAt; ++next) {
            const engine::Vec2 p = director->getOpenGLView()->convertDesignToWindow(
                sheet->convertToWorldSpace(sheet->getPadCenter(taps[next].pad)));
            const int64_t at = eventTime ? taps[next].at : engine::TouchDispatcher::NOW;
            if (!eventTime) {
                // Handled when the frame runs, at its instant.
                clock.advanceMicros(step);
            }
            touches->handleTouchesBegin({{1, p}}, at);
            touches->handleTouchesEnd({{1, p}}, at);
            if (!eventTime) {
                clock.advanceMicros(-step);
            }
        }
        clock.advanceMicros(step);
        gs->setMusicTime(static_cast<float>(static_cast<double>(clock.nowMicros() - origin) / 1e6));
        sheet->update(static_cast<float>(step) / 1e6f);
        director->mainLoop();
    }
    std::vector<double> errors;
    for (int i = 0; i < kNotes; ++i) {
        const game::GameStatus::S_NOTE_STATE* record = gs->getNote(i);
        if (record && record->judged) {
            errors.push_back(
                1000.0 * (record->judgeTime - record->noteTime - taps[static_cast<size_t>(i)].aim));
        }
    }
    director->reset();
    game::GameMusicDataManager::getInstance()->deleteMusicData(kMusic, D::GAME_DATA_LEVEL_4X4);
    engine::SpriteFrameCache::getInstance()->removeSpriteFrames();
    return errors;
}

void printErrors(const char* what, std::vector<double> errors) {
    if (errors.empty()) {
        std::printf("  %-26s no tap judged\n", what);
        return;
    }
    std::vector<double> size;
    double mean = 0;
    for (double e : errors) {
        size.push_back(std::abs(e));
        mean += e;
    }
    mean /= static_cast<double>(errors.size());
    std::sort(size.begin(), size.end());
    auto at = [&](double q) {
        return size[std::min(size.size() - 1,
                             static_cast<size_t>(q * static_cast<double>(size.size())))];
    };
    std::printf(
        "  %-26s %zu taps, error mean %+.3f ms, |error| p50 %.3f p95 %.3f p99 %.3f max %.3f ms\n",
        what, errors.size(), mean, at(0.5), at(0.95), at(0.99), size.back());
}

void print(const char* what, const Result& r, bool draws) {
    std::printf(
        "%-22s sheet %.4f ms/frame (%.2f%% of 16.7 ms, worst %.4f ms), whole frame %.4f ms "
        "(%.2f%%)",
        what, r.sheetMs, 100.0 * r.sheetMs / kFrameBudgetMs, r.sheetMaxMs, r.frameMs,
        100.0 * r.frameMs / kFrameBudgetMs);
    if (draws) {
        std::printf(", draw calls %u per frame (at most %u)", r.drawCalls, r.maxDrawCalls);
    }
    std::printf("\n    thread CPU, sheet        %s\n",
                bench::percentiles(r.sheetCpuMs, " ms", 4).c_str());
    std::printf("    thread CPU, whole frame  %s\n",
                bench::percentiles(r.frameCpuMs, " ms", 4).c_str());
}

}  // namespace

int main(int argc, char** argv) {
    bool gl = true;
    float seconds = 30.f;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-gl") == 0) {
            gl = false;
        } else if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) {
            seconds = std::max(1.f, static_cast<float>(std::atof(argv[++i])));
        }
    }
    auto clock = std::make_shared<engine::ManualClock>(1'000'000);
    engine::setSystemClock(clock);

    // A scratch place for the settings file and silent note samples, so the
    // sound path (name resolution included) runs as in a game.
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path() / "tapband_bench_playfield";
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch / "I1_C4.mp3") << "x";
    engine::UserDefault::getInstance()->setFilePath((scratch / "settings.txt").string());
    engine::FileUtils::getInstance()->addSearchPath(scratch.string());
    engine::SimpleAudioEngine::getInstance()->setBackend(
        std::make_unique<engine::VirtualAudioBackend>());

    std::printf("4 x 4 two-player sheet, a note on every pad every beat at %.0f bpm, %.0f s\n",
                kBpm, seconds);
    {
        BenchView view(false);
        view.setFrameSize(384, 683);
        view.setDesignResolutionSize(384, 683, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(&view);
        Result r = run(seconds, false, *clock);
        print("headless, no GL:", r, false);
        engine::Director::getInstance()->setOpenGLView(nullptr);
    }
    {
        BenchView view(false);
        view.setFrameSize(384, 683);
        view.setDesignResolutionSize(384, 683, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(&view);
        std::printf("judged offset minus aimed offset, taps at random instants between frames:\n");
        for (int fps : {60, 30}) {
            char label[64];
            std::snprintf(label, sizeof label, "%d fps, at the frame:", fps);
            printErrors(label, tapErrors(fps, false, *clock));
            std::snprintf(label, sizeof label, "%d fps, at the event:", fps);
            printErrors(label, tapErrors(fps, true, *clock));
        }
        engine::Director::getInstance()->setOpenGLView(nullptr);
    }
    if (gl) {
        engine::OffscreenGL offscreen;
        std::string error;
        if (!offscreen.create(384, 683, &error, "bench")) {
            std::printf("offscreen GL not available (%s); GL figures skipped\n", error.c_str());
        } else {
            offscreen.view()->setDesignResolutionSize(384, 683, engine::ResolutionPolicy::SHOW_ALL);
            offscreen.install();
            std::printf("offscreen GL: %s\n",
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
            Result r = run(seconds, true, *clock);
            print("headless, offscreen GL:", r, true);
            offscreen.destroy();
        }
    }
    engine::UserDefault::getInstance()->setFilePath("");
    engine::setSystemClock(nullptr);
    std::filesystem::remove_all(scratch);
    return 0;
}
