#include "tests/support/engine_fixture.h"

#include "engine/director/director.h"
#include "engine/render/texture_cache.h"
#include "tests/support/process_state.h"

namespace tapband_test {

namespace {
engine::HeadlessHost* g_current = nullptr;
}  // namespace

engine::HeadlessHost& currentHost() {
    // Only tests running under the harness script input.
    if (!g_current) {
        ADD_FAILURE() << "no harness host: the test does not derive from EngineTest";
        static engine::HeadlessHost idle;
        return idle;
    }
    return *g_current;
}

void EngineTest::SetUp() {
    host_ = std::make_unique<engine::HeadlessHost>();
    g_current = host_.get();
    engine::HostConfig config;
    config.width = options_.width;
    config.height = options_.height;
    config.gl = options_.gl;
    config.title = "test";
    // Tests that talk to the host bridge install their own.
    config.installHostBridge = false;
    const bool ready = host_->init(config);
    clock_ = &host_->clock();
    if (!ready) {
        GTEST_SKIP() << "no offscreen GL here";
    }
    // The first frame has a zero delta; run it so steps start from a known state.
    host_->stepFrame();
}

void EngineTest::TearDown() {
    stepTrace_.reset();
    // While the host's context is still current: nodes and caches let go of
    // their GL objects before it goes.
    resetProcessState();
    host_.reset();
    g_current = nullptr;
    clock_ = nullptr;
    engine::setSystemClock(nullptr);
}

void EngineTest::step(double dt) {
    host_->stepFrame(dt);
}

void EngineTest::steps(int n, double dt) {
    for (int i = 0; i < n; ++i) {
        step(dt);
    }
}

bool EngineTest::waitUntil(const std::function<bool()>& pred, int maxFrames, double dt) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) {
            return true;
        }
        step(dt);
    }
    return pred();
}

void EngineTest::step(const char* name, std::source_location where) {
    stepTrace_.reset();
    stepTrace_ = std::make_unique<::testing::ScopedTrace>(
        where.file_name(), static_cast<int>(where.line()), std::string("step '") + name + "'");
}

void EngineTest::step(const char* name, const std::function<void()>& body,
                      std::source_location where) {
    if (HasFatalFailure()) {
        return;
    }
    ::testing::ScopedTrace trace(where.file_name(), static_cast<int>(where.line()),
                                 std::string("step '") + name + "'");
    body();
}

void EngineTest::useView(float frameWidth, float frameHeight, float designWidth, float designHeight,
                         engine::ResolutionPolicy policy) {
    host_->setFrameSize(frameWidth, frameHeight);
    host_->setDesignResolution(designWidth, designHeight, policy);
}

void EngineTest::tapAndStep(const engine::Vec2& p, int id) {
    tap(p, id);
    step();
}

}  // namespace tapband_test
