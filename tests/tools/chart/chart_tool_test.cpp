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

// Runs the tool through the shell, which joins stderr to stdout and splits args into words, so
// paths with spaces would need quoting by the caller. The status is the exit code, or -1 if the
// pipe could not be opened or the shell did not exit normally.
ToolRun run(const std::string& args) {
    ToolRun r{-1, {}};
    FILE* p = ::popen((kTool + " " + args + " 2>&1").c_str(), "r");
    if (!p) {
        return r;
    }
    char buf[4096];
    size_t n;
    // Reads up to the end of the output before pclose, so the tool can't block on a full pipe
    // while this side waits for it to exit.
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
    // Files left by an earlier run would satisfy the checks below. The folder is not made again
    // here, so compile has to create it.
    fs::remove_all(out);
    const ToolRun compile = run("compile " + kChart + " 7 " + out.string());
    ASSERT_EQ(compile.status, 0) << compile.output;
    // One compile writes a file for each of the levels 0 to 3, named after the id given on the
    // command line.
    for (int level = 0; level < 4; ++level) {
        EXPECT_TRUE(fs::exists(out / ("music_score_7_" + std::to_string(level) + ".score")));
    }
    const ToolRun dump = run("dump " + (out / "music_score_7_1.score").string());
    EXPECT_EQ(dump.status, 0) << dump.output;
    EXPECT_NE(dump.output.find("format 1, music 7, level 1"), std::string::npos) << dump.output;
    // The leading spaces and the newline tie this to the end of a full row, so extra columns would
    // fail.
    EXPECT_NE(dump.output.find("  960 1.500000 2 0 10 12 5 1\n"), std::string::npos);
    EXPECT_NE(dump.output.find("as played: 4 notes, side C 2, side P 2"), std::string::npos);
}

TEST(ChartTool, InvalidInputGivesOneLineAndNonZero) {
    const fs::path dir = fs::path(TAPBAND_BINARY_DIR) / "test_tmp" / "chart_tool_bad";
    fs::create_directories(dir);
    // Level 4 lies just past the allowed 0..3; the row number in the message counts from 0.
    const std::string text = R"({"bpm":[{"bpm":120,"distance":0,"time":0}],"score":[{"level":4,)"
                             R"("distance":0,"time":0,"line":0,"pitch":0}]})";
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically((dir / "bad.json").string(), text.data(),
                                                       text.size()));
    const ToolRun check = run("check " + (dir / "bad.json").string());
    EXPECT_EQ(check.status, 1);
    // Comparing the whole output also proves that nothing else is printed.
    EXPECT_EQ(check.output,
              (dir / "bad.json").string() + ": invalid chart: score row 0: level is not 0..3\n");

    const std::string cut(10, '\x01');
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically((dir / "cut.score").string(), cut.data(),
                                                       cut.size()));
    EXPECT_EQ(run("dump " + (dir / "cut.score").string()).status, 1);
    // Exit 2 means a wrong command line, here an id that is no number and an unknown command; exit
    // 1 means that the input was refused.
    EXPECT_EQ(run("compile " + kChart + " seven " + dir.string()).status, 2);
    EXPECT_EQ(run("frobnicate").status, 2);
}

// Each of these used to pass the checker or abort the tool (exit 134); each
// must now fail with exit 1 and one line that names the file and the reason.
TEST(ChartTool, RefusesUnplayableChartsAndUnreadableInputsInOneLine) {
    const fs::path dir = fs::path(TAPBAND_BINARY_DIR) / "test_tmp" / "chart_tool_refused";
    fs::remove_all(dir);
    // The output folder is made beforehand because the is_empty check at the end throws if it
    // doesn't exist.
    fs::create_directories(dir / "out");
    const std::string timing = R"("master_score":[{"level":1,"duration":10,"start_time":0}],)";
    const std::string rows = R"("score":[{"level":1,"distance":0,"time":0,"line":1,"pitch":0}])";
    // Builds a one-note chart. The tempo comes as text so that a value like 1e-308 reaches the
    // file as written, and master brings its own trailing comma, so an empty string simply leaves
    // that member out.
    auto chart = [&](const std::string& bpm, const std::string& master) {
        return "{" + master + R"("bpm":[{"bpm":)" + bpm + R"(,"distance":0,"time":0}],)" + rows +
               "}";
    };
    struct Case {
        const char* name;
        std::string text;
        const char* reason;
    };
    // Each case changes one thing in the good chart. The tiny tempo is above zero, so a plain sign
    // check would let it through. The byte e9 followed by a quote is Latin-1 text and not valid
    // UTF-8.
    const Case cases[] = {
        {"bpm0", chart("0", timing), "bpm"},
        {"tiny", chart("1e-308", timing), "bpm"},
        {"negative", chart("-90", timing), "bpm"},
        {"untimed", chart("120", ""), "master_score"},
        {"trailing", chart("120", timing) + "{}", "after the document"},
        {"latin1", chart("120", timing + "\"title\":\"caf\xe9\","), "UTF-8"},
    };
    const std::string good = chart("120", timing);
    ASSERT_TRUE(engine::FileUtils::writeFileAtomically((dir / "good.json").string(), good.data(),
                                                       good.size()));
    // The unchanged chart must pass, which shows that the refusals below come from the change in
    // each case and not from the shared text.
    ASSERT_EQ(run("check " + (dir / "good.json").string()).status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / (std::string(c.name) + ".json")).string();
        ASSERT_TRUE(engine::FileUtils::writeFileAtomically(path, c.text.data(), c.text.size()));
        const ToolRun check = run("check " + path);
        EXPECT_EQ(check.status, 1);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // check.
        EXPECT_EQ(check.output.rfind(path + ": invalid chart: ", 0), 0u) << check.output;
        EXPECT_NE(check.output.find(c.reason), std::string::npos) << check.output;
        // The first newline is also the last character, so there is exactly one line.
        EXPECT_EQ(check.output.find('\n'), check.output.size() - 1) << check.output;
        EXPECT_EQ(run("compile " + path + " 9 " + (dir / "out").string()).status, 1);
    }
    // None of the refused compiles may leave a file behind, not even for a level without faults.
    EXPECT_TRUE(fs::is_empty(dir / "out"));

    // A folder where a file belongs.
    for (const std::string& args : {"check " + dir.string(), "dump " + dir.string(),
                                    "compile " + dir.string() + " 9 " + (dir / "out").string()}) {
        SCOPED_TRACE(args);
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.output, dir.string() + ": cannot read the file: is a directory\n");
    }
    // An empty output folder would have become "/": a usage error, nothing written.
    const ToolRun empty = run("compile " + (dir / "good.json").string() + " 9 ''");
    // The shell turns the two quotes into an empty argument, so the tool does receive a folder
    // name, but one of no length.
    EXPECT_EQ(empty.status, 2);
    EXPECT_FALSE(fs::exists("/music_score_9_0.score"));
}
