#pragma once
// Test fixture: a clean director driven by a manual clock, one frame per step.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/base/clock.h"

namespace tapband_test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Advances the clock by dt seconds and runs one frame.
    void step(double dt = 1.0 / 60.0);
    void steps(int n, double dt = 1.0 / 60.0);
    // Steps until pred() holds; false when it did not within maxFrames.
    bool waitUntil(const std::function<bool()>& pred, int maxFrames = 600, double dt = 1.0 / 60.0);

    std::shared_ptr<engine::ManualClock> clock_;
};

}  // namespace tapband_test
