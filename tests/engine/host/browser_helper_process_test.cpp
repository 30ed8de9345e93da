// The game's side of the in-app browser's pipes, against small stand-in
// helpers written as shell scripts: verdicts reach the helper, "closed" is
// reported exactly once however the helper ends, and a helper that cannot be
// started is refused.

#include "engine/host/browser_helper_process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "tests/engine/host/browser_process_support.h"
#include "tests/engine/platform/test_files.h"

namespace {

using tapband_test::BrowserProcessDriver;
namespace proto = engine::browser_protocol;

class BrowserHelperProcessTest : public ::testing::Test {
protected:
    std::string script(const std::string& name, const std::string& body) {
        std::string path = dir_.file(name);
        std::ofstream(path) << "#!/bin/sh\n" << body;
        ::chmod(path.c_str(), 0700);
        return path;
    }
    static std::string slurp(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    tapband_test::ScratchDir dir_;
};

TEST_F(BrowserHelperProcessTest, VerdictsReachTheHelperAndClosedComesOnce) {
    const std::string answers = dir_.file("answers.txt");
    // Reports two navigations of its argument, writes down the verdicts,
    // says closed, and ends.
    std::string helper = script("helper.sh",
                                "echo ready\n"
                                "echo \"navigate 1 $1\"\n"
                                "read a\n"
                                "echo 'garbage line'\n"
                                "echo \"navigate 2 $1#badge=1\"\n"
                                "read b\n"
                                "echo \"$a|$b\" > '" +
                                    answers +
                                    "'\n"
                                    "echo closed\n"
                                    "echo closed\n");
    BrowserProcessDriver driver;
    ASSERT_TRUE(driver.start({helper, "https://info.example/page"}));
    EXPECT_TRUE(driver.process().isRunning());

    auto first = driver.next();
    ASSERT_FALSE(first.closed);
    EXPECT_EQ(first.id, 1u);
    EXPECT_EQ(first.url, "https://info.example/page");
    driver.process().send({proto::GameMessage::ALLOW, 1});

    auto second = driver.next();
    ASSERT_FALSE(second.closed);
    EXPECT_EQ(second.id, 2u);
    EXPECT_EQ(second.url, "https://info.example/page#badge=1");
    driver.process().send({proto::GameMessage::CANCEL, 2});

    EXPECT_TRUE(driver.next().closed);
    EXPECT_EQ(slurp(answers), "allow 1|cancel 2\n");
    // The second "closed" and the helper's exit are posted too, and add nothing.
    driver.runPosted(2);
    EXPECT_EQ(driver.pendingEvents(), 0u);
    EXPECT_FALSE(driver.process().isRunning());
}

TEST_F(BrowserHelperProcessTest, AHelperThatDiesIsReportedClosed) {
    BrowserProcessDriver driver;
    ASSERT_TRUE(driver.start({script("crash.sh", "echo ready\nkill -SEGV $$\n"), "https://a/"}));
    EXPECT_TRUE(driver.next().closed);
}

TEST_F(BrowserHelperProcessTest, TheHelperSeesTheGameLeaveAndMissingOnesDoNotStart) {
    const std::string marker = dir_.file("left.txt");
    {
        BrowserProcessDriver driver;
        // Waits for its input to end, then leaves a mark.
        ASSERT_TRUE(driver.start(
            {script("wait.sh", "cat > /dev/null\necho gone > '" + marker + "'\n"), "https://a/"}));
    }  // the game's end: the helper's stdin closes, the helper is waited for
    EXPECT_EQ(slurp(marker), "gone\n");

    BrowserProcessDriver missing;
    EXPECT_FALSE(missing.start({dir_.file("no-such-helper"), "https://a/"}));
    EXPECT_FALSE(missing.process().isRunning());
}

}  // namespace
