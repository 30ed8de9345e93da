// The tests' main: every test, fixture or not, starts and ends on fresh
// process-wide state.

#include <gtest/gtest.h>

#include "tests/support/process_state.h"

namespace {

class ResetAround : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { tapband_test::resetProcessState(); }
    void OnTestEnd(const ::testing::TestInfo&) override { tapband_test::resetProcessState(); }
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ResetAround);
    return RUN_ALL_TESTS();
}
