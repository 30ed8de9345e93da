#pragma once
// The test harness: every test that drives the director runs it through an
// engine::HeadlessHost, the same host that runs the game without a window.
// The host owns the manual clock (one frame per step), the view (with or
// without offscreen GL), virtual audio and the scripted input; the fixture
// only adds the process reset around each test, deterministic waits and
// named steps.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <source_location>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/clock.h"
#include "engine/base/types.h"
#include "engine/director/glview.h"
#include "engine/host/host.h"

namespace tapband_test {

struct HarnessOptions {
    // Offscreen GL (pixels, screenshots); the test is skipped where there is none.
    bool gl = false;
    // Window pixels; the design resolution is the same until a test sets its own.
    int width = 384;
    int height = 683;
};

class EngineTest : public ::testing::Test {
protected:
    EngineTest() = default;
    explicit EngineTest(const HarnessOptions& options) : options_(options) {}
    void SetUp() override;
    void TearDown() override;

    engine::HeadlessHost& host() { return *host_; }

    // Advances the clock by dt seconds and runs one frame.
    void step(double dt = 1.0 / 60.0);
    void steps(int n, double dt = 1.0 / 60.0);
    // Steps until pred() holds; false when it did not within maxFrames. The
    // host lets the texture loader finish its queue before every frame, so
    // pictures loading in the background arrive on a known frame.
    bool waitUntil(const std::function<bool()>& pred, int maxFrames = 600, double dt = 1.0 / 60.0);

    // Named steps of a scene script. step("open the result paper") starts a
    // step that lasts until the next one (call it at the test body's top
    // level, not inside a block with a SCOPED_TRACE of its own): every
    // failure until then, waits that time out included, names the step and
    // where it began, so a report reads "step 'open the result paper'"
    // rather than a bare line.
    void step(const char* name, std::source_location where = std::source_location::current());
    // The same for a step given as a block; once a fatal failure happened
    // later blocks are skipped, since they could only fail after it.
    void step(const char* name, const std::function<void()>& body,
              std::source_location where = std::source_location::current());

    // Window design (the frame is the window when running with GL).
    void useView(float frameWidth, float frameHeight, float designWidth, float designHeight,
                 engine::ResolutionPolicy policy);

    // Scripted input, in design points, through the host.
    void touch(engine::TouchPhase phase, const std::vector<std::pair<int, engine::Vec2>>& points) {
        host_->touch(phase, points);
    }
    void touchDown(int id, const engine::Vec2& designPoint) { host_->touchDown(id, designPoint); }
    void touchMove(int id, const engine::Vec2& designPoint) { host_->touchMove(id, designPoint); }
    void touchUp(int id, const engine::Vec2& designPoint) { host_->touchUp(id, designPoint); }
    void touchCancel(int id, const engine::Vec2& designPoint) {
        host_->touchCancel(id, designPoint);
    }
    // Down and up at one point (no frame in between).
    void tap(const engine::Vec2& designPoint, int id = 1) { host_->tap(designPoint, id); }
    // Taps and runs one frame, so changes made by the tap take effect.
    void tapAndStep(const engine::Vec2& designPoint, int id = 1);
    void pressBack() { host_->pressBack(); }
    void pressMenu() { host_->pressMenu(); }

    HarnessOptions options_;
    std::unique_ptr<::testing::ScopedTrace> stepTrace_;
    std::unique_ptr<engine::HeadlessHost> host_;
    engine::ManualClock* clock_ = nullptr;
};

// The running test's host, for helpers that live outside the fixture.
engine::HeadlessHost& currentHost();

}  // namespace tapband_test
