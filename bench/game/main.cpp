// Quick play of song 16 at hard difficulty for two players (4 x 4 pads),
// headless, the game playing itself. Prints: real time from process start to
// the first count-in frame; per phase (play, fever, result screen) the game
// thread's CPU time per frame (its own thread clock: the software renderer's
// worker threads are not in it), the frame's wall time and the time the
// renderer needs to finish it (glFinish), each as p50/p95/p99/max, with draw
// calls, texture binds and screens of fill per frame; resident memory and
// texture bytes. The window is 768 x 1366, which picks the 2x pictures.
//
// Usage: bench_game [--no-gl] [--one-by-one]   (--one-by-one: sprites unbatched)
//        bench_game --shots DIR CONFIG   screenshots of one game (CONFIG 0..6)
//        bench_game --contact DIR        joins DIR/*.png into DIR/contact.png

#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/GameApp.h"
#include "app/shell/GameSceneQuickPlay.h"
#include "bench/support/contact_sheet.h"
#include "bench/support/frame_figures.h"
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/platform/file_utils.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/image.h"
#include "engine/render/quad_batch.h"
#include "engine/render/texture_cache.h"
#include "game/play/GameScene.h"
#include "game/play/GameSceneLayer.h"
#include "game/play/GameStatus.h"

namespace {

using D = game::GameDefine;
using Steady = std::chrono::steady_clock;

double secondsSinceProcessStart() {
    std::ifstream stat("/proc/self/stat");
    std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = s.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    std::istringstream rest(s.substr(close + 2));
    std::string field;
    // Fields after the name start at 3 (state); starttime is field 22.
    for (int i = 3; i < 22 && rest >> field; ++i) {
    }
    unsigned long long start = 0;
    rest >> start;
    std::ifstream up("/proc/uptime");
    double uptime = 0;
    up >> uptime;
    return uptime - static_cast<double>(start) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

long rssKb() {
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::strtol(line.c_str() + 6, nullptr, 10);
        }
    }
    return -1;
}

double cpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

game::GameSceneLayer* runningLayer() {
    auto* scene =
        dynamic_cast<game::GameScene*>(engine::Director::getInstance()->getRunningScene());
    return scene ? scene->getLayer() : nullptr;
}

struct Config {
    const char* name;
    D::GAME_TYPE type;
    D::GAME_PLAYER_TYPE players;
    D::GAME_DIFFICULTY_TYPE difficulty;
    bool tutorial = false;  // a first play: nobody taps, the spotlight waits
};

const Config kConfigs[] = {
    {"play_1p_2x2", D::GAME_TYPE_PLAY, D::GAME_PLAYER_1P, D::GAME_DIFFICULTY_EASY},
    {"play_1p_3x3", D::GAME_TYPE_PLAY, D::GAME_PLAYER_1P, D::GAME_DIFFICULTY_NORMAL},
    {"play_2p_4x4", D::GAME_TYPE_PLAY, D::GAME_PLAYER_2P, D::GAME_DIFFICULTY_HARD},
    {"tap_1", D::GAME_TYPE_TAP, D::GAME_PLAYER_1P, D::GAME_DIFFICULTY_EASY},
    {"tap_3x3", D::GAME_TYPE_TAP, D::GAME_PLAYER_1P, D::GAME_DIFFICULTY_NORMAL},
    {"tap_5x5", D::GAME_TYPE_TAP, D::GAME_PLAYER_1P, D::GAME_DIFFICULTY_HARD},
    {"tutorial_2x2", D::GAME_TYPE_PLAY, D::GAME_PLAYER_1P, D::GAME_DIFFICULTY_EASY, true},
};

struct Session {
    GameApp app;
    engine::HeadlessHost host;
    std::string writable;

    bool start(const Config& c, int song, bool gl) {
        char tmpl[] = "/tmp/bench_game_XXXXXX";
        writable = mkdtemp(tmpl) ? tmpl : "/tmp";
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setPackageRoot(TAPBAND_PACKAGE_DIR);
        files->setWritablePath(writable + "/");
        game::GameSceneQuickPlay::S_OPTIONS o;
        o.musicId = song;
        o.type = c.type;
        o.players = c.players;
        o.difficulty = c.difficulty;
        o.tutorial = c.tutorial;
        app.services().autoplay = !c.tutorial;
        app.services().createFirstScene = [o] {
            return game::GameSceneQuickPlay::createLauncherScene(o);
        };
        engine::HostConfig hc;
        hc.width = 768;
        hc.height = 1366;
        hc.gl = gl;
        return host.init(hc) && host.launch(app);
    }
    ~Session() {
        std::error_code ec;
        std::filesystem::remove_all(writable, ec);
    }
};

// One phase's frames: the game thread's own CPU time (the software
// renderer's workers run elsewhere), the wall time of the frame, the time
// the renderer then needs to finish it (glFinish), and what was drawn.
struct Phase {
    const char* name = "";
    std::vector<double> cpuMs, wallMs, finishMs, draws, binds, fill;

    void print(bool gl) const {
        std::printf("  %-7s %zu frames\n", name, cpuMs.size());
        std::printf("    game thread CPU  %s\n", bench::percentiles(cpuMs, " ms", 3).c_str());
        std::printf("    wall time        %s\n", bench::percentiles(wallMs, " ms", 3).c_str());
        if (gl) {
            std::printf("    renderer finish  %s\n",
                        bench::percentiles(finishMs, " ms", 3).c_str());
            std::printf("    draw calls       %s\n", bench::percentiles(draws, "", 0).c_str());
            std::printf("    texture binds    %s\n", bench::percentiles(binds, "", 0).c_str());
            std::printf("    screens of fill  %s (sprites and colour layers)\n",
                        bench::percentiles(fill, "", 2).c_str());
        }
    }
};

int runBench(bool gl) {
    Session s;
    if (!s.start(kConfigs[2], 16, gl)) {
        std::fprintf(stderr, "bench_game: the headless host did not start\n");
        return 1;
    }
    game::GameSceneLayer* layer = nullptr;
    for (int i = 0; i < 200000 && !layer; ++i) {
        s.host.stepFrame();
        layer = runningLayer();
        if (!layer) {
            usleep(200);  // the pictures decode on the loader thread
        }
    }
    if (!layer) {
        std::fprintf(stderr, "bench_game: the game scene never appeared\n");
        return 1;
    }
    const double firstFrame = secondsSinceProcessStart();
    game::GameStatus* status = game::GameStatus::getInstance();
    // Through the count-in, then every frame of the song and 9 s of the result screen.
    s.host.runUntil([&] { return layer->isCurtainOpened() && status->getMusicTime() >= 0.f; },
                    100000);
    Phase phases[3];
    phases[0].name = "play";
    phases[1].name = "fever";
    phases[2].name = "result";
    int resultFrames = 0;
    const double process0 = cpuSeconds();
    const auto w00 = Steady::now();
    for (int i = 0; i < 100000 && resultFrames < 60 * 9; ++i) {
        const bool result = layer->getChildByTag(game::GameSceneLayer::TAG_RESULT) != nullptr;
        Phase& p = phases[result ? 2 : layer->getFeverLevel() >= 1.f ? 1 : 0];
        resultFrames += result ? 1 : 0;
        const double c0 = bench::threadCpuSeconds();
        const auto w0 = Steady::now();
        s.host.stepFrame();
        const double c1 = bench::threadCpuSeconds();
        const auto w1 = Steady::now();
        if (gl) {
            glFinish();
        }
        const auto w2 = Steady::now();
        p.cpuMs.push_back((c1 - c0) * 1000.0);
        p.wallMs.push_back(std::chrono::duration<double, std::milli>(w1 - w0).count());
        p.finishMs.push_back(std::chrono::duration<double, std::milli>(w2 - w1).count());
        if (engine::GLRenderer* r = s.host.renderer()) {
            p.draws.push_back(r->drawCallsLastFrame());
            p.binds.push_back(r->textureBindsLastFrame());
            p.fill.push_back(r->fillLastFrame());
        }
        if (engine::Director::getInstance()->isEnded()) {
            break;
        }
    }
    const double processCpu = cpuSeconds() - process0;
    const double wall = std::chrono::duration<double>(Steady::now() - w00).count();
    std::printf(
        "bench_game (%s): song 16, play mode, 2 players, 4 x 4, autoplay, 768 x 1366 (2x "
        "pictures)\n",
        gl ? "offscreen GL" : "no GL");
    if (gl) {
        // Where the driver's own work lands: on its thread, the game thread
        // only hands the calls over and "renderer finish" includes the rest.
        const char* threaded = std::getenv("mesa_glthread");
        std::printf("  GL calls run on the driver's own thread (mesa_glthread): %s\n",
                    threaded ? threaded : "not set");
    }
    std::printf("  process start to first count-in frame: %.3f s (target 1.5 s headless)\n",
                firstFrame);
    std::printf("  song and result: %.2f s wall, %.2f s CPU of every thread in the process\n", wall,
                processCpu);
    for (const Phase& p : phases) {
        p.print(gl);
    }
    std::printf("  resident memory: %.1f MiB; textures: %zu, %.1f MiB\n", rssKb() / 1024.0,
                engine::TextureCache::getInstance()->getTextureCount(),
                engine::TextureCache::getInstance()->getTotalBytes() / (1024.0 * 1024.0));
    return 0;
}

int shots(const std::string& dir, int config) {
    if (config < 0 || config >= static_cast<int>(std::size(kConfigs))) {
        return 2;
    }
    const Config& c = kConfigs[config];
    Session s;
    if (!s.start(c, 297, true)) {
        return 1;
    }
    std::filesystem::create_directories(dir);
    game::GameSceneLayer* layer = nullptr;
    for (int i = 0; i < 200000 && !layer; ++i) {
        s.host.stepFrame();
        layer = runningLayer();
        if (!layer) {
            usleep(200);
        }
    }
    if (!layer) {
        return 1;
    }
    game::GameStatus* status = game::GameStatus::getInstance();
    auto shot = [&](const char* what) {
        const std::string path = dir + "/" + c.name + "_" + what + ".png";
        if (!s.host.screenshot(path)) {
            std::fprintf(stderr, "bench_game: no screenshot %s\n", path.c_str());
        }
    };
    if (c.tutorial) {
        // The first-play window holds the count-in until it is closed.
        s.host.runUntil([&] { return layer->isCurtainOpened(); }, 100000);
        s.host.runFrames(60);
        shot("1_window");
        layer->onCloseTutorial();
        s.host.runUntil([&] { return layer->isTutorialPaused(); }, 100000);
        s.host.runFrames(30);
        shot("2_hint");
        return 0;
    }
    s.host.runUntil([&] { return layer->isCurtainOpened() && status->getMusicTime() > -2.0f; },
                    100000);
    shot("1_countin");
    s.host.runUntil([&] { return status->getMusicTime() > 9.f; }, 100000);
    shot("2_play");
    if (c.type == D::GAME_TYPE_PLAY &&
        s.host.runUntil([&] { return layer->getFeverLevel() >= 1.f; }, 100000)) {
        s.host.runFrames(40);
        shot("3_fever");
    }
    s.host.runUntil([&] { return layer->getChildByTag(game::GameSceneLayer::TAG_RESULT); }, 100000);
    s.host.runFrames(60 * 9);
    shot("4_result");
    return 0;
}

int contact(const std::string& dir) {
    std::vector<std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string p = e.path().string();
        if (e.path().extension() == ".png" && e.path().filename() != "contact.png") {
            files.push_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    return bench_support::contact(dir, files);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--shots") == 0) {
        return shots(argv[2], std::atoi(argv[3]));
    }
    if (argc >= 3 && std::strcmp(argv[1], "--contact") == 0) {
        return contact(argv[2]);
    }
    bool gl = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-gl") == 0) {
            gl = false;
        } else if (std::strcmp(argv[i], "--one-by-one") == 0) {
            engine::setQuadBatching(false);  // every sprite its own draw, as before batching
        }
    }
    return runBench(gl);
}
