// Frame cost of scenes with 100, 1,000 and 10,000 sprites, cells of one
// sheet, each running a never-ending move-and-turn action: headless without GL
// (the scene is still visited) and, when an offscreen context can be made,
// with GL drawing, batched and one draw per sprite (the path sprites took
// before batching) in the same run, with the ratio of the two.
//
// Each row also gives the distribution of the main thread's own CPU time per
// frame (its thread clock: the software renderer's workers are not in it).
//
// Usage: bench_engine [--no-gl] [--frames N]

#include <GLES2/gl2.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/support/frame_figures.h"
#include "engine/actions/action.h"
#include "engine/base/clock.h"
#include "engine/base/ref.h"
#include "engine/director/director.h"
#include "engine/director/glview.h"
#include "engine/host/offscreen_gl.h"
#include "engine/render/gl_renderer.h"
#include "engine/render/gl_state.h"
#include "engine/render/quad_batch.h"
#include "engine/render/shader_cache.h"
#include "engine/render/texture2d.h"
#include "engine/scene/scene.h"
#include "engine/sprites/sprite.h"

namespace {

constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// Moves by (dx, dy) and back while turning a full circle, once per period,
// for ever: the shape of a RepeatForever of a MoveBy/RotateBy sequence
// without depending on the concrete action set.
class MoveTurnForever : public engine::ActionInterval {
public:
    static MoveTurnForever* create(float period, engine::Vec2 delta) {
        auto* a = new MoveTurnForever();
        a->initWithDuration(period);
        a->delta_ = delta;
        a->autorelease();
        return a;
    }
    MoveTurnForever* clone() const override { return create(duration_, delta_); }
    bool isDone() const override { return false; }
    void startWithTarget(engine::Node* target) override {
        ActionInterval::startWithTarget(target);
        start_ = target->getPosition();
        startRotation_ = target->getRotation();
    }
    void step(float dt) override {
        phase_ = std::fmod(phase_ + dt / duration_, 1.f);
        update(phase_);
    }
    void update(float t) override {
        float there = t < 0.5f ? t * 2.f : (1.f - t) * 2.f;
        target_->setPosition(start_ + delta_ * there);
        target_->setRotation(startRotation_ + 360.f * t);
    }

private:
    engine::Vec2 delta_;
    engine::Vec2 start_;
    float startRotation_ = 0.f;
    float phase_ = 0.f;
};

struct Result {
    double updateVisitMs = 0;
    double withFinishMs = 0;
    uint32_t drawCalls = 0;
    std::vector<double> threadCpuMs;  // per frame, director update + visit
};

Result runScene(int sprites, int frames, bool withGL, engine::ManualClock& clock) {
    engine::Director* director = engine::Director::getInstance();
    director->reset();
    // A 64 x 64 sheet of sixteen 16 x 16 cells.
    std::vector<uint8_t> pixels(64 * 64 * 4, 255);
    engine::Texture2D* texture = engine::Texture2D::createWithData(
        pixels.data(), pixels.size(), engine::PixelFormat::RGBA8888, 64, 64, engine::Size(64, 64));
    engine::Scene* scene = engine::Scene::create();
    for (int i = 0; i < sprites; ++i) {
        const engine::Rect cell(static_cast<float>((i % 4) * 16),
                                static_cast<float>((i / 4 % 4) * 16), 16, 16);
        engine::Sprite* s = engine::Sprite::createWithTexture(texture, cell);
        s->setPosition(static_cast<float>((i * 37) % 384), static_cast<float>((i * 91) % 683));
        scene->addChild(s);
        s->runAction(MoveTurnForever::create(1.f + static_cast<float>(i % 7) * 0.1f,
                                             engine::Vec2(20.f, 10.f)));
    }
    director->runWithScene(scene);
    const int64_t frameMicros = 16'667;
    for (int i = 0; i < 10; ++i) {  // warm-up: scene entry, first compiles, caches
        clock.advanceMicros(frameMicros);
        director->mainLoop();
    }
    if (withGL) {
        glFinish();
    }
    engine::MonotonicClock real;
    int64_t spent = 0;
    int64_t spentWithFinish = 0;
    Result r;
    for (int i = 0; i < frames; ++i) {
        clock.advanceMicros(frameMicros);
        const double c0 = bench::threadCpuSeconds();
        int64_t t0 = real.nowMicros();
        director->mainLoop();
        int64_t t1 = real.nowMicros();
        r.threadCpuMs.push_back((bench::threadCpuSeconds() - c0) * 1000.0);
        if (withGL) {
            glFinish();
        }
        int64_t t2 = real.nowMicros();
        spent += t1 - t0;
        spentWithFinish += t2 - t0;
    }
    r.updateVisitMs = static_cast<double>(spent) / 1000.0 / frames;
    r.withFinishMs = static_cast<double>(spentWithFinish) / 1000.0 / frames;
    r.drawCalls = director->getRenderer() ? director->getRenderer()->drawCallsLastFrame() : 0;
    director->reset();
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    bool gl = true;
    int frames = 200;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--no-gl") == 0) {
            gl = false;
        } else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        }
    }
    auto clock = std::make_shared<engine::ManualClock>(1'000'000);
    engine::setSystemClock(clock);
    const int counts[] = {100, 1000, 10000};

    std::printf("frame cost, headless without GL (director update + visit), %d frames\n", frames);
    std::printf("%8s %12s %10s\n", "sprites", "ms/frame", "budget");
    for (int n : counts) {
        Result r = runScene(n, n >= 10000 ? std::max(1, frames / 4) : frames, false, *clock);
        std::printf("%8d %12.4f %9.2f%%   thread CPU %s\n", n, r.updateVisitMs,
                    100.0 * r.updateVisitMs / kFrameBudgetMs,
                    bench::percentiles(r.threadCpuMs, " ms", 4).c_str());
    }

    if (gl) {
        engine::OffscreenGL offscreen;
        std::string error;
        if (!offscreen.create(384, 683, &error, "bench")) {
            std::printf("offscreen GL not available (%s); GL figures skipped\n", error.c_str());
        } else {
            offscreen.view()->setDesignResolutionSize(384, 683, engine::ResolutionPolicy::SHOW_ALL);
            offscreen.install();
            std::printf("\nframe cost with offscreen GL (%s)\n",
                        reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
            std::printf("%8s %-9s %12s %10s %16s %10s %8s %14s\n", "sprites", "path", "ms/frame",
                        "budget", "+glFinish ms", "budget", "draws", "vs one-by-one");
            for (int n : counts) {
                const int f = n >= 10000 ? std::max(1, frames / 10) : frames / 2;
                engine::setQuadBatching(false);
                const Result single = runScene(n, f, true, *clock);
                engine::setQuadBatching(true);
                const Result batched = runScene(n, f, true, *clock);
                for (const auto& [name, r] :
                     {std::pair{"one-by-one", single}, {"batched", batched}}) {
                    std::printf("%8d %-9s %12.4f %9.2f%% %16.4f %9.2f%% %8u %13.2fx\n", n, name,
                                r.updateVisitMs, 100.0 * r.updateVisitMs / kFrameBudgetMs,
                                r.withFinishMs, 100.0 * r.withFinishMs / kFrameBudgetMs,
                                r.drawCalls, single.withFinishMs / r.withFinishMs);
                    std::printf("%8s %-9s thread CPU %s\n", "", "",
                                bench::percentiles(r.threadCpuMs, " ms", 4).c_str());
                }
            }
            offscreen.destroy();
        }
    }
    engine::setSystemClock(nullptr);
    return 0;
}
