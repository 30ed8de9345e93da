// Music select with a generated catalogue: 1,000 songs in 12 genres against
// 10 songs in 2 genres, both measured in the same run. For each: the wall
// time from creating the scene to its first frame (preload included), the
// main thread's CPU time per frame while a finger drags the song page up
// and down (and the page coasts), and while the wheel turns from genre to
// genre, as p50/p95/max; the nodes under the running scene and the textures
// in the cache. The ratios of the large catalogue's figures to the small
// one's are printed last. Headless, without GL unless --gl is given (the
// figures are then the software renderer's as well). Nothing is judged
// here: the figures are for reading.
//
// Usage: bench_select [--gl] [--frames N]

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/render/texture_cache.h"
#include "game/play/field/GameTutorialImage.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/select/MusicSelectLayer.h"
#include "music_select/select/MusicSelectScene.h"
#include "music_select/select/MusicSelectStatus.h"

namespace {

using music_select::ShopGenre;
using music_select::ShopMusic;
using music_select::ShopMusicsManager;
using Steady = std::chrono::steady_clock;

double threadCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

struct Figures {
    double firstFrameMs = 0;
    std::vector<double> scrollMs, turnMs;
    size_t nodes = 0, textures = 0;
};

double quantile(std::vector<double> v, double q) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size())))];
}

size_t countNodes(const engine::Node* n) {
    size_t total = 1;
    for (const engine::Node* c : n->getChildren()) {
        total += countNodes(c);
    }
    return total;
}

// A catalogue of `songs` songs spread evenly over `genres` genres, a tenth
// of them in my music; every song is installed so that a tap would open its
// detail, none has pictures (the windows show their loading picture).
void fillCatalogue(int songs, int genres) {
    std::vector<ShopMusic::S_MUSIC_DATA> music(static_cast<size_t>(songs));
    std::vector<ShopGenre::S_GENRE_DATA> genre(static_cast<size_t>(genres));
    std::vector<ShopMusic::S_MUSIC_DATA*> mp;
    std::vector<ShopGenre::S_GENRE_DATA*> gp;
    for (int g = 0; g < genres; ++g) {
        genre[g].id = g + 1;
        genre[g].sort = g + 1;
        genre[g].name = "genre " + std::to_string(g + 1);
        gp.push_back(&genre[g]);
    }
    std::vector<int> mine;
    for (int i = 0; i < songs; ++i) {
        ShopMusic::S_MUSIC_DATA& d = music[i];
        d.id = 1000 + i;
        d.genre = i % genres + 1;
        d.name = "song " + std::to_string(d.id);
        d.version = 1;
        d.data_inner_version = 1;
        genre[i % genres].music_ids.push_back(d.id);
        mp.push_back(&d);
        if (i % 10 == 0) {
            mine.push_back(d.id);
        }
    }
    ShopMusicsManager::getInstance()->updateMusicAndGenreData(mp, gp);
    ShopMusicsManager::getInstance()->updateMyMusicList(mine);
}

Figures measure(int songs, int genres, bool gl, int frames) {
    Figures f;
    engine::HeadlessHost host;
    engine::HostConfig hc;
    hc.width = 384;
    hc.height = 683;
    hc.gl = gl;
    hc.installHostBridge = false;
    if (!host.init(hc)) {
        std::fprintf(stderr, "bench_select: the headless host did not start\n");
        return f;
    }
    engine::SimpleAudioEngine::getInstance()->setBackend(
        std::make_unique<engine::VirtualAudioBackend>());
    engine::FileUtils* files = engine::FileUtils::getInstance();
    char tmpl[] = "/tmp/bench_select_XXXXXX";
    const std::string writable = mkdtemp(tmpl) ? std::string(tmpl) + "/" : "/tmp/";
    files->setPackageRoot(TAPBAND_PACKAGE_DIR);
    files->setWritablePath(writable);
    files->setSearchPaths({writable, "musics", "images", "SE", "splash", "string", "only_android"});
    files->setSearchResolutionsOrder({"iPhone"});
    engine::UserDefault::getInstance()->setFilePath(writable + "settings.txt");
    for (int t = 0; t < game::GameTutorialImage::SHOW_TYPE_NUM; ++t) {
        engine::UserDefault::getInstance()->setBoolForKey(game::GameTutorialImage::g_SaveKey[t],
                                                          true);
    }
    music_select::MusicSelectStatus::getInstance()->setGameType(1);
    host.stepFrame();
    fillCatalogue(songs, genres);

    // Creation to first frame.
    const auto t0 = Steady::now();
    music_select::MusicSelectScene* scene = music_select::MusicSelectScene::create();
    scene->retain();
    scene->preloadAsync();
    for (int i = 0; i < 100000 && !scene->isLoaded(); ++i) {
        host.stepFrame();
    }
    engine::Director::getInstance()->replaceScene(scene);
    scene->release();
    host.stepFrame();
    f.firstFrameMs = std::chrono::duration<double, std::milli>(Steady::now() - t0).count();
    host.runFrames(90);  // the white cover fades, the first icons settle

    music_select::MusicSelectLayer* layer = scene->getLayer();
    // Scrolling: a finger drags the page up and down, lifts, the page coasts.
    const engine::Vec2 centre(192.f, 340.f);
    for (int done = 0; done < frames;) {
        host.touchDown(1, centre);
        for (int i = 0; i < 30 && done < frames; ++i, ++done) {
            host.touchMove(1, centre + engine::Vec2(0.f, (i < 15 ? i : 30 - i) * 12.f));
            const double c0 = threadCpuMs();
            host.stepFrame();
            f.scrollMs.push_back(threadCpuMs() - c0);
        }
        host.touchUp(1, centre + engine::Vec2(0.f, 60.f));
        for (int i = 0; i < 30 && done < frames; ++i, ++done) {
            const double c0 = threadCpuMs();
            host.stepFrame();
            f.scrollMs.push_back(threadCpuMs() - c0);
        }
    }
    // Turning: one genre to the right after another.
    music_select::MusicSelectScrollLayerImpl* scroll = layer ? layer->getScroll() : nullptr;
    for (int done = 0; scroll && done < frames;) {
        scroll->setRotateType(1);
        for (int i = 0; i < 40 && done < frames; ++i, ++done) {
            const double c0 = threadCpuMs();
            host.stepFrame();
            f.turnMs.push_back(threadCpuMs() - c0);
            if (!scroll->isRotating() && i > 0) {
                break;
            }
        }
    }
    f.nodes = countNodes(engine::Director::getInstance()->getRunningScene());
    f.textures = engine::TextureCache::getInstance()->getTextureCount();
    engine::Director::getInstance()->reset();
    ShopMusicsManager::reset();
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
    return f;
}

void print(const char* name, const Figures& f) {
    std::printf("  %s\n", name);
    std::printf("    creation to first frame  %.1f ms\n", f.firstFrameMs);
    std::printf("    scrolling, CPU per frame p50 %.3f  p95 %.3f  max %.3f ms (%zu frames)\n",
                quantile(f.scrollMs, 0.5), quantile(f.scrollMs, 0.95), quantile(f.scrollMs, 1.0),
                f.scrollMs.size());
    std::printf("    turning, CPU per frame   p50 %.3f  p95 %.3f  max %.3f ms (%zu frames)\n",
                quantile(f.turnMs, 0.5), quantile(f.turnMs, 0.95), quantile(f.turnMs, 1.0),
                f.turnMs.size());
    std::printf("    nodes %zu, textures %zu\n", f.nodes, f.textures);
}

double ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool gl = false;
    int frames = 600;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--gl") == 0) {
            gl = true;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(60, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench_select [--gl] [--frames N]\n");
            return 2;
        }
    }
    // Genres past the packaged ones have no gauge picture; their complaints
    // would drown the figures.
    size_t logLines = 0;
    engine::setLogSink([&logLines](const std::string&) { ++logLines; });
    const Figures small = measure(10, 2, gl, frames);
    const Figures large = measure(1000, 12, gl, frames);
    engine::setLogSink(nullptr);
    std::printf("bench_select (%s, 384 x 683, 1x pictures; %zu log lines muted)\n",
                gl ? "offscreen GL" : "no GL", logLines);
    print("10 songs in 2 genres (baseline)", small);
    print("1,000 songs in 12 genres", large);
    std::printf("  ratios 1,000 / 10 songs:\n");
    std::printf("    first frame %.2f (and %.3f s absolute; aim: within 0.5 s)\n",
                ratio(large.firstFrameMs, small.firstFrameMs), large.firstFrameMs / 1000.0);
    std::printf("    scrolling p50 %.2f  p95 %.2f (aim: at most 1.5)\n",
                ratio(quantile(large.scrollMs, 0.5), quantile(small.scrollMs, 0.5)),
                ratio(quantile(large.scrollMs, 0.95), quantile(small.scrollMs, 0.95)));
    std::printf("    turning p50 %.2f  p95 %.2f (aim: at most 1.5)\n",
                ratio(quantile(large.turnMs, 0.5), quantile(small.turnMs, 0.5)),
                ratio(quantile(large.turnMs, 0.95), quantile(small.turnMs, 0.95)));
    std::printf("    nodes %.2f (aim: bounded by the visible rows, not the catalogue)\n",
                ratio(static_cast<double>(large.nodes), static_cast<double>(small.nodes)));
    return 0;
}
