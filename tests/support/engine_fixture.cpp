#include "tests/support/engine_fixture.h"

#include "engine/director/director.h"

namespace tapband_test {

void EngineTest::SetUp() {
    clock_ = std::make_shared<engine::ManualClock>(1'000'000);
    engine::setSystemClock(clock_);
    engine::Director::getInstance()->reset();
    engine::Director::getInstance()->setAnimationInterval(1.0 / 60.0);
    // First frame has a zero delta; run it so steps start from a known state.
    engine::Director::getInstance()->mainLoop();
}

void EngineTest::TearDown() {
    engine::Director::getInstance()->reset();
    engine::setSystemClock(nullptr);
}

void EngineTest::step(double dt) {
    clock_->advanceSeconds(dt);
    engine::Director::getInstance()->mainLoop();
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

}  // namespace tapband_test
