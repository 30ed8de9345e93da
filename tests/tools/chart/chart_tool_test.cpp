// The chart tool as a chart author runs it.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/platform/file_utils.h"

namespace {

namespace fs = std::filesystem;

const std::string kTool = TAPBAND_BINARY_DIR "/tools/chart/tapband-chart";
const std::string kChart = TAPBAND_SOURCE_DIR "/tests/fixtures/charts/small.json";

struct ToolRun {
    int status;
    std::string output;  // stdout and stderr
};

ToolRun run(const std::string& args) {
    ToolRun r{-1, {}};
    FILE* p = ::popen((kTool + " " + args + " 2>&1").c_str(), "r");
    if (!p) {
        return r;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        r.output.append(buf, n);
    }
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

}  // namespace

TEST(ChartTool, CheckCompileAndDump) {
    ASSERT_TRUE(fs::exists(kTool)) << "build the tapband-chart target first";
    const ToolRun check = run("check " + kChart);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_NE(check.output.find("level 1: notes 4, tempo points 2, lines 1, specials 1, sounds 4"),
              std::string::npos)
        << check.output;

    const fs::path out = fs::path(TAPBAND_BINARY_DIR) / "test_tmp" / "chart_tool";
    fs::remove_all(out);
    const ToolRun compile = run("compile " + kChart + " 7 " + out.string());
    ASSERT_EQ(compile.status, 0) << compile.output;
    for (int level = 0; level < 4; ++level) {
        EXPECT_TRUE(fs::exists(out / ("music_score_7_" + std::to_string(level) + ".score")));
    }
    const ToolRun dump = run("dump " + (out / "music_score_7_1.score").string());
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("format 1, music 7, level 1"), std::string::npos) << dump.output;
    EXPECT_NE(dump.output.find("  960 1.500000 2 0 10 12 5 1\n"), std::string::npos);
    EXPECT_NE(dump.output.find("as played: 4 notes, side C 2, side P 2"), std::string::npos);
}

TEST(ChartTool, InvalidInputGivesOneLineAndNonZero) {
    const fs::path dir = fs::path(TAPBAND_BINARY_DIR) / "test_tmp" / "chart_tool_bad";
    fs::create_directories(dir);
    const std::string text = R"({"bpm":[{"bpm":120,"distance":0,"time":0}],"score":[{"level":4,)"
                             R"("distance":0,"time":0,"line":0,"pitch":0}]})";
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically((dir / "bad.json").string(), text.data(),
                                                       text.size()));
    const ToolRun check = run("check " + (dir / "bad.json").string());
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.output,
              (dir / "bad.json").string() + ": invalid chart: score row 0: level is not 0..3\n");

    const std::string cut(10, '\x01');
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically((dir / "cut.score").string(), cut.data(),
                                                       cut.size()));
    EXPECT_EQ(run("dump " + (dir / "cut.score").string()).status, 1);
    EXPECT_EQ(run("compile " + kChart + " seven " + dir.string()).status, 2);
    EXPECT_EQ(run("frobnicate").status, 2);
}
