// Quick play of song 16 at hard difficulty for two players (4 x 4 pads),
// headless, the game playing itself. Prints: real time from process start to
// the first count-in frame; CPU time per whole frame (clock step, update and
// visit) while the song plays; resident memory and texture bytes. The window
// is 768 x 1366, which picks the 2x pictures.
//
// Usage: bench_game [--no-gl]
//        bench_game --shots DIR CONFIG   screenshots of one game (CONFIG 0..6)
//        bench_game --contact DIR        joins DIR/*.png into DIR/contact.png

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
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/platform/file_utils.h"
#include "engine/render/image.h"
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

int bench(bool gl) {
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
    // Into the song, then measure whole frames while it plays.
    s.host.runUntil([] { return game::GameStatus::getInstance()->getMusicTime() > 4.f; }, 100000);
    const int frames = 900;
    std::vector<double> costs;
    costs.reserve(frames);
    const auto w0 = Steady::now();
    for (int i = 0; i < frames && layer->isPlaying(); ++i) {
        const double c0 = cpuSeconds();
        s.host.stepFrame();
        costs.push_back((cpuSeconds() - c0) * 1000.0);
    }
    const double wallMs =
        std::chrono::duration<double, std::milli>(Steady::now() - w0).count() / frames;
    const float musicAtEnd = game::GameStatus::getInstance()->getMusicTime();
    std::sort(costs.begin(), costs.end());
    double sum = 0;
    for (double c : costs) {
        sum += c;
    }
    const double mean = costs.empty() ? 0 : sum / static_cast<double>(costs.size());
    auto pct = [&](double p) {
        return costs.empty()
                   ? 0.0
                   : costs[static_cast<size_t>(p * static_cast<double>(costs.size() - 1))];
    };
    std::printf(
        "bench_game (%s): song 16, play mode, 2 players, 4 x 4, autoplay, 768 x 1366 (2x "
        "pictures)\n",
        gl ? "offscreen GL" : "no GL");
    std::printf("  measured while the music time ran to %.2f s; wall time per frame %.3f ms\n",
                musicAtEnd, wallMs);
    std::printf("  process start to first count-in frame: %.3f s (target 1.5 s headless)\n",
                firstFrame);
    std::printf(
        "  whole frame (update + visit%s), %zu frames: mean %.3f ms, median %.3f ms, p95 %.3f ms, "
        "max %.3f ms (target without GL: 1 ms)\n",
        gl ? " + draw" : "", costs.size(), mean, pct(0.5), pct(0.95),
        costs.empty() ? 0.0 : costs.back());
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
    const int cellW = 192;
    const int cellH = 342;
    const int cols = 4;
    const int rows = static_cast<int>((files.size() + cols - 1) / cols);
    if (rows == 0) {
        return 1;
    }
    std::vector<uint8_t> sheet(static_cast<size_t>(cellW * cols) * cellH * rows * 4, 255);
    for (size_t i = 0; i < files.size(); ++i) {
        engine::Image img;
        if (!img.initWithFile(files[i])) {
            continue;
        }
        const int ox = static_cast<int>(i % cols) * cellW;
        const int oy = static_cast<int>(i / cols) * cellH;
        for (int y = 0; y < cellH - 2; ++y) {
            for (int x = 0; x < cellW - 2; ++x) {
                const int sx = x * img.getWidth() / cellW;
                const int sy = y * img.getHeight() / cellH;
                const uint8_t* src =
                    img.getData() + (static_cast<size_t>(sy) * img.getWidth() + sx) * 4;
                uint8_t* dst =
                    sheet.data() + (static_cast<size_t>(oy + y) * cellW * cols + ox + x) * 4;
                std::copy_n(src, 4, dst);
                dst[3] = 255;
            }
        }
    }
    engine::Image out;
    const std::string path = dir + "/contact.png";
    if (!out.initWithRawData(sheet.data(), cellW * cols, cellH * rows) || !out.saveToFile(path)) {
        return 1;
    }
    std::printf("%s: %zu shots\n", path.c_str(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        std::printf("  %zu: %s\n", i, std::filesystem::path(files[i]).filename().c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::strcmp(argv[1], "--shots") == 0) {
        return shots(argv[2], std::atoi(argv[3]));
    }
    if (argc >= 3 && std::strcmp(argv[1], "--contact") == 0) {
        return contact(argv[2]);
    }
    const bool gl = !(argc >= 2 && std::strcmp(argv[1], "--no-gl") == 0);
    return bench(gl);
}
