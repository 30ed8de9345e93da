// The real tapband binary in quick play, headless, on packaged songs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"
#include "tests/support/headless_script_run.h"

namespace {

using Outcome = tapband_test::ScriptRun;
using Launch = tapband_test::BinaryLaunch;

Outcome tapband(std::vector<std::string> args, const Launch& how = {}) {
    return tapband_test::runTapband(std::move(args), how);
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
    for (const char* option : {"--writable", "--package", "--screenshot"}) {
        const Outcome r = tapband({"--headless", "--no-gl", "--play", "16", option, ""});
        EXPECT_EQ(r.exitCode, 2) << option;
        EXPECT_NE(r.err.find(option), std::string::npos) << r.err;
    }
    // A game's shape without a song is refused, not dropped for a normal launch.
    for (const char* option : {"--timing-setting", "--tutorial"}) {
        const Outcome r = tapband({"--headless", "--no-gl", option, "--frames", "1"});
        EXPECT_EQ(r.exitCode, 2) << option;
        EXPECT_NE(r.err.find("goes with --play SONG"), std::string::npos) << r.err;
    }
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

TEST(QuickPlay, ARelativeWritableFolderIsWhereTheSongIsFound) {
    tapband_test::ScratchDir cwd;
    const Outcome r = tapband(
        {"--headless", "--no-gl", "--play", "297", "--autoplay", "--writable", "w"}, {cwd.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\"score\":100"), std::string::npos) << r.out;
    EXPECT_TRUE(std::filesystem::exists(cwd.file("w/297.mp3")));
    // The music and the samples unpacked there are the ones played.
    EXPECT_EQ(r.err.find("file not found"), std::string::npos) << r.err;
}

TEST(QuickPlay, AnInstalledSongPlaysWithoutWritingAndFailedInstallsSayWhy) {
    tapband_test::ScratchDir dir;
    const std::vector<std::string> args = {"--headless", "--no-gl",    "--play",  "297",
                                           "--autoplay", "--writable", dir.path()};
    const Outcome first = tapband(args);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Installed once: a later play writes no file at all and plays the same
    // (the same perfect result improves nothing, so it earns no new medal).
    const Outcome again = tapband(args, {"", true});
    EXPECT_EQ(again.exitCode, 0) << again.err;
    const std::string medals = "\"medals\":[\"bronze\",\"silver\",\"gold\"]";
    std::string expected = first.out;
    ASSERT_NE(expected.find(medals), std::string::npos) << first.out;
    expected.replace(expected.find(medals), medals.size(), "\"medals\":[]");
    // The first play was stored; the second finds it and stores nothing.
    const std::string firstStored = "\"previous_result\":-1,\"stored\":true";
    ASSERT_NE(expected.find(firstStored), std::string::npos) << first.out;
    expected.replace(expected.find(firstStored), firstStored.size(),
                     "\"previous_result\":4,\"stored\":false");
    EXPECT_EQ(again.out, expected);

    // Nothing installed and nothing can be written: the reason is given.
    tapband_test::ScratchDir empty;
    const Outcome full = tapband(
        {"--headless", "--no-gl", "--play", "297", "--autoplay", "--writable", empty.path()},
        {"", true});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_NE(full.err.find(std::strerror(EFBIG)), std::string::npos) << full.err;
    // A folder in the way of one of the song's files.
    tapband_test::ScratchDir blocked;
    std::filesystem::create_directory(blocked.file("297T.mp3"));
    const Outcome inTheWay = tapband(
        {"--headless", "--no-gl", "--play", "297", "--autoplay", "--writable", blocked.path()});
    EXPECT_EQ(inTheWay.exitCode, 1);
    EXPECT_NE(inTheWay.err.find("297T.mp3"), std::string::npos) << inTheWay.err;
    EXPECT_NE(inTheWay.err.find(std::strerror(EISDIR)), std::string::npos) << inTheWay.err;
}

// The best result is kept in the music database of the writable folder, so
// the next launch reads it: a repeated perfect earns no medal, another
// difficulty or a fresh folder does.
TEST(QuickPlay, TheBestResultSurvivesARestart) {
    tapband_test::ScratchDir dir;
    auto play = [&](const std::string& folder, const char* difficulty) {
        return tapband({"--headless", "--no-gl", "--play", "297", "--mode", "play", "--difficulty",
                        difficulty, "--autoplay", "--writable", folder});
    };
    const std::string allMedals = "\"medals\":[\"bronze\",\"silver\",\"gold\"]";
    const Outcome first = play(dir.path(), "easy");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find(allMedals), std::string::npos) << first.out;
    const Outcome again = play(dir.path(), "easy");
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_NE(again.out.find("\"medals\":[]"), std::string::npos) << again.out;
    EXPECT_TRUE(std::filesystem::exists(dir.file("musics.db")));
    const Outcome other = play(dir.path(), "normal");
    EXPECT_NE(other.out.find(allMedals), std::string::npos) << other.out;
    tapband_test::ScratchDir fresh;
    const Outcome elsewhere = play(fresh.path(), "easy");
    EXPECT_NE(elsewhere.out.find(allMedals), std::string::npos) << elsewhere.out;
}

}  // namespace
