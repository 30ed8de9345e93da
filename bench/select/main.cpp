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
//        bench_select --shots DIR   screenshots of music select from a fresh
//                                   launch (both modes, every genre page, the
//                                   song detail, every pop-up) joined into
//                                   DIR/contact.png

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/GameApp.h"
#include "bench/support/contact_sheet.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/base/log.h"
#include "engine/director/director.h"
#include "engine/host/host.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/render/image.h"
#include "engine/render/texture_cache.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/play/field/GameTutorialImage.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/select/MusicSelectLayer.h"
#include "music_select/select/MusicSelectScene.h"
#include "music_select/select/MusicSelectStatus.h"
#include "music_select/select/scroll/MusicWindowCell.h"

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
    // Each catalogue starts from empty caches, so neither inherits the
    // other's decoded pictures.
    engine::SpriteFrameCache::getInstance()->reset();
    engine::TextureCache::getInstance()->reset();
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

music_select::MusicSelectLayer* runningLayer() {
    auto* scene = dynamic_cast<music_select::MusicSelectScene*>(
        engine::Director::getInstance()->getRunningScene());
    return scene ? scene->getLayer() : nullptr;
}

// A fresh launch with the packaged content and no servers, into music
// select, then every screen of it.
int shots(const std::string& dir) {
    char tmpl[] = "/tmp/bench_select_shots_XXXXXX";
    const std::string writable = mkdtemp(tmpl) ? std::string(tmpl) + "/" : "/tmp/";
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->setPackageRoot(TAPBAND_PACKAGE_DIR);
    files->setWritablePath(writable);
    GameApp app;
    app.setRandomSeed(1);
    engine::HeadlessHost host;
    engine::HostConfig hc;
    hc.width = 768;
    hc.height = 1366;
    hc.gl = true;
    if (!host.init(hc) || !host.launch(app)) {
        std::fprintf(stderr, "bench_select: the headless host did not start\n");
        return 1;
    }
    std::filesystem::create_directories(dir);
    std::vector<std::string> taken;
    auto shot = [&](const std::string& what) {
        const std::string path = dir + "/" + what + ".png";
        if (host.screenshot(path)) {
            taken.push_back(path);
        } else {
            std::fprintf(stderr, "bench_select: no screenshot %s\n", path.c_str());
        }
    };
    music_select::MusicSelectLayer* layer = nullptr;
    host.runUntil([&] { return (layer = runningLayer()) != nullptr; }, 100000);
    if (!layer) {
        std::fprintf(stderr, "bench_select: music select never appeared\n");
        return 1;
    }
    host.runFrames(90);
    shot("00_first_visit");
    using Layer = music_select::MusicSelectLayer;
    auto closePopup = [&] {
        layer->removeChildByTag(Layer::TAG_POPUP);
        layer->removeChildByTag(Layer::TAG_EXIT);
        host.runFrames(30);
    };
    closePopup();
    // The lessons count as taken, or the first mode chosen would start one.
    for (int t = 0; t < game::GameTutorialImage::SHOW_TYPE_NUM; ++t) {
        engine::UserDefault::getInstance()->setBoolForKey(game::GameTutorialImage::g_SaveKey[t],
                                                          true);
    }
    for (int type : {0, 1}) {
        const char* mode = type == 0 ? "tap" : "play";
        music_select::MusicSelectStatus::getInstance()->setGameType(type);
        host.runFrames(40);
        // Every genre page, one turn at a time, until the first comes back.
        const int first = layer->getCenterGenre();
        for (int page = 0; page < 20; ++page) {
            char name[64];
            std::snprintf(name, sizeof name, "%02d_%s_genre_%d", 1 + type, mode,
                          layer->getCenterGenre());
            shot(name);
            if (music_select::MusicSelectScrollLayerImpl* scroll = layer->getScroll()) {
                scroll->setRotateType(1);
            }
            host.runFrames(45);
            if (layer->getCenterGenre() == first) {
                break;
            }
        }
        // The detail of the first packaged song, on this mode's page.
        auto* cell = music_select::MusicWindowCell::create(297, 1, 0);
        cell->setPosition(engine::Vec2(192.f, 400.f));
        cell->setVisible(false);
        layer->addChild(cell);
        layer->musicSelectScrollSelectedMusicIndex(layer->getScroll(), cell, 0, 0, 297, 0);
        host.runFrames(40);
        shot(std::string("03_detail_") + mode);
        closePopup();
    }
    // Every pop-up over the play-mode screen.
    struct Popup {
        const char* name;
        std::function<engine::Node*()> make;
        int tag;
    };
    using namespace music_select;
    const engine::Vec2 at(192.f, 400.f);
    auto cloud = [&](CloudDialog* d) -> engine::Node* {
        if (d) {
            d->openAnimation(at);
        }
        return d;
    };
    const Popup popups[] = {
        {"04_download", [&] { return cloud(ConfirmDownloadView::create(297)); }, Layer::TAG_POPUP},
        {"05_redownload", [&] { return cloud(ConfirmReDownload::create()); }, Layer::TAG_POPUP},
        {"06_exit", [&] { return cloud(ConfirmExit::create()); }, Layer::TAG_EXIT},
        {"07_too_many", [&] { return cloud(InformationTooManyDownload::create()); },
         Layer::TAG_POPUP},
        {"08_disconnect", [&] { return cloud(InformationDisconnect::create()); }, Layer::TAG_POPUP},
        {"09_not_downloaded", [&] { return cloud(InformationNotDownloaded::create()); },
         Layer::TAG_POPUP},
        {"10_delete",
         [&]() -> engine::Node* {
             ConfirmDelete* d = ConfirmDelete::create(297);
             if (d) {
                 d->openAnimation(at, 1.f);
             }
             return d;
         },
         Layer::TAG_POPUP},
        {"11_howto",
         [&]() -> engine::Node* {
             MusicSelectHowtoWindow* w = MusicSelectHowtoWindow::create();
             if (w) {
                 w->openAnimation();
             }
             return w;
         },
         Layer::TAG_POPUP},
    };
    for (const Popup& p : popups) {
        if (engine::Node* n = p.make()) {
            layer->addChild(n, p.tag, p.tag);
            host.runFrames(40);
            shot(p.name);
        }
        closePopup();
    }
    std::error_code ec;
    std::filesystem::remove_all(writable, ec);
    return bench_support::contact(dir, taken);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && std::strcmp(argv[1], "--shots") == 0) {
        return shots(argv[2]);
    }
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
    // A first run warms the disk cache and the code, and is not counted.
    measure(10, 2, gl, 60);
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
