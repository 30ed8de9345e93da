// The real tapband binary in quick play, headless, on packaged songs.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"

extern char** environ;

namespace {

struct Outcome {
    int exitCode = -1;
    std::string out;
};

Outcome tapband(std::vector<std::string> args) {
    args.insert(args.begin(), std::string(TAPBAND_BINARY_DIR) + "/main/tapband");
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    int fds[2];
    Outcome run;
    if (pipe(fds) != 0) {
        return run;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return run;
    }
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0) {
        run.out.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

TEST(QuickPlay, AutoplayPrintsOnePerfectResultLine) {
    tapband_test::ScratchDir dir;
    Outcome r = tapband({"--headless", "--no-gl", "--play", "297", "--mode", "play", "--players",
                         "1", "--difficulty", "easy", "--autoplay", "--writable", dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.out;
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
    EXPECT_EQ(r.out.rfind("{\"song\":297,\"mode\":\"play\",\"players\":1,\"difficulty\":\"easy\","
                          "\"score\":100,\"result_state\":\"perfect\",",
                          0),
              0u)
        << r.out;
    EXPECT_NE(r.out.find("\"miss\":0}"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"medals\":[\"bronze\",\"silver\",\"gold\"]"), std::string::npos)
        << r.out;

    // Two players, tap mode: both run to their result.
    for (const auto& extra : std::vector<std::vector<std::string>>{
             {"--mode", "play", "--players", "2", "--difficulty", "hard"},
             {"--mode", "tap", "--difficulty", "normal"}}) {
        std::vector<std::string> args = {"--headless", "--no-gl",    "--play",  "16",
                                         "--autoplay", "--writable", dir.path()};
        args.insert(args.end(), extra.begin(), extra.end());
        Outcome other = tapband(args);
        EXPECT_EQ(other.exitCode, 0) << other.out;
        EXPECT_NE(other.out.find("\"song\":16"), std::string::npos) << other.out;
    }
}

TEST(QuickPlay, BadOptionsAndUnknownSongsFail) {
    tapband_test::ScratchDir dir;
    EXPECT_EQ(
        tapband({"--headless", "--no-gl", "--play", "4242", "--writable", dir.path()}).exitCode, 1);
    EXPECT_EQ(tapband({"--headless", "--play", "16", "--mode", "dance"}).exitCode, 2);
    EXPECT_EQ(tapband({"--headless", "--play", "16", "--players", "3"}).exitCode, 2);
    EXPECT_EQ(tapband({"--headless", "--play", "16", "--seed", "-1"}).exitCode, 2);
    EXPECT_EQ(tapband({"--headless", "--play", "16", "--seed", "7x"}).exitCode, 2);
}

// The colours tap-mode pads take when tapped are random: every launch gets
// its own, and a seed replays them. Two seconds of the self-playing hard
// game colour most of the 25 pads; the screenshot shows them.
TEST(QuickPlay, TapColoursDifferPerLaunchAndFollowASeed) {
    auto shot = [](const std::vector<std::string>& extra) {
        tapband_test::ScratchDir dir;
        std::vector<std::string> args = {
            "--headless", "--size",   "180x320",      "--frames",          "600",  "--play",
            "16",         "--mode",   "tap",          "--difficulty",      "hard", "--autoplay",
            "--writable", dir.path(), "--screenshot", dir.file("shot.png")};
        args.insert(args.end(), extra.begin(), extra.end());
        EXPECT_EQ(tapband(args).exitCode, 0);
        std::ifstream in(dir.file("shot.png"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string seeded1 = shot({"--seed", "12345"});
    const std::string seeded2 = shot({"--seed", "12345"});
    ASSERT_FALSE(seeded1.empty());
    EXPECT_EQ(seeded1, seeded2) << "the same seed gives the same colours";
    const std::string free1 = shot({});
    const std::string free2 = shot({});
    ASSERT_FALSE(free1.empty());
    EXPECT_NE(free1, free2) << "two launches without a seed give different colours";
}

}  // namespace
