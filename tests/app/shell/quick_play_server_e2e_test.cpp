// The real tapband binary in quick play against the real devserver: a played
// game registers the device, stores its result, shows it as the previous best
// in the next process, and its play log and result reach the server with the
// values played. A kill right after the result was written loses nothing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/headless_script_run.h"

namespace {

using tapband_test::DevServerProcess;

using Outcome = tapband_test::ScriptRun;

// With killOnLine, SIGKILL as soon as stdout holds a whole line (the result
// line is printed once the result is written).
Outcome quickPlay(std::vector<std::string> args, bool killOnLine = false) {
    tapband_test::BinaryLaunch how;
    how.killOnStdoutLine = killOnLine;
    return tapband_test::runTapband(std::move(args), how);
}

// The query parameters of every logged request to one API path, in order.
std::vector<std::map<std::string, std::string>> requestsTo(const std::string& log,
                                                           const std::string& path) {
    std::vector<std::map<std::string, std::string>> found;
    std::istringstream lines(log);
    std::string line;
    const std::string prefix = "GET " + path + "?";
    while (std::getline(lines, line)) {
        const size_t at = line.find(prefix);
        if (at == std::string::npos) {
            continue;
        }
        std::string query = line.substr(at + prefix.size());
        query = query.substr(0, query.find(' '));
        std::map<std::string, std::string> params;
        std::istringstream pieces(query);
        std::string piece;
        while (std::getline(pieces, piece, '&')) {
            const size_t eq = piece.find('=');
            params[piece.substr(0, eq)] = eq == std::string::npos ? "" : piece.substr(eq + 1);
        }
        found.push_back(params);
    }
    return found;
}

// Logged requests to path whose line ends in status.
size_t statusCount(const std::string& log, const std::string& path, const std::string& status) {
    size_t n = 0;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("GET " + path + "?") != std::string::npos && line.size() >= status.size() &&
            line.compare(line.size() - status.size(), status.size(), status) == 0) {
            ++n;
        }
    }
    return n;
}

class QuickPlayServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!DevServerProcess::available()) {
            GTEST_SKIP() << "this build has no devserver";
        }
    }
    // Quick play of song 297 in play mode; apiUrl and infoUrl "none" for no server.
    std::vector<std::string> args(const std::string& apiUrl, const std::string& infoUrl,
                                  const char* difficulty) const {
        return {"--headless",   "--no-gl",
                "--play",       "297",
                "--mode",       "play",
                "--difficulty", difficulty,
                "--autoplay",   "--writable",
                dir_.path(),    "--api-url",
                apiUrl,         "--information-url",
                infoUrl,        "--content-url",
                "none"};
    }
    tapband_test::ScratchDir dir_;
};

TEST_F(QuickPlayServer, AResultIsStoredShownNextTimeAndReachesTheServer) {
    DevServerProcess dev;
    ASSERT_TRUE(dev.ready());
    const Outcome first = quickPlay(args(dev.apiUrl(), dev.infoUrl(), "normal"));
    ASSERT_EQ(first.exitCode, 0) << first.out;
    // Autoplay is perfect (4) in play mode with no tap result: the value is 4.
    EXPECT_NE(first.out.find("\"result_state\":\"perfect\""), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("],\"previous_result\":-1,\"stored\":true}\n"), std::string::npos)
        << first.out;

    const Outcome second = quickPlay(args(dev.apiUrl(), dev.infoUrl(), "normal"));
    ASSERT_EQ(second.exitCode, 0) << second.out;
    EXPECT_NE(second.out.find("\"medals\":[],\"previous_result\":4,\"stored\":false}\n"),
              std::string::npos)
        << second.out;

    const std::string log = dev.requestLog();
    // One user for the device, registered at each start.
    const auto adds = requestsTo(log, "/api/users/add/");
    ASSERT_EQ(adds.size(), 2u) << log;
    EXPECT_EQ(adds[0].at("udid"), "[redacted]");

    const auto results = requestsTo(log, "/api/game/result");
    ASSERT_EQ(results.size(), 2u) << log;
    for (const auto& r : results) {
        EXPECT_EQ(r.at("content_id"), "297");
        EXPECT_EQ(r.at("level"), "2");  // normal
        EXPECT_EQ(r.at("status"), "4");
        EXPECT_EQ(r.at("score"), "100");
        EXPECT_EQ(r.at("type"), "2");  // play mode
        EXPECT_EQ(r.at("user_id"), "[redacted]");
    }
    // The first start's song was not in the catalogue yet (the fresh
    // database lists no songs): no stored value, so no play log. The result
    // put it there, and the second start logs the value it found.
    const auto logs = requestsTo(log, "/api/log/play");
    ASSERT_EQ(logs.size(), 1u) << log;
    EXPECT_EQ(logs[0].at("content_id"), "297");
    EXPECT_EQ(logs[0].at("is_start"), "1");
    EXPECT_EQ(logs[0].at("type"), "2");
    EXPECT_EQ(logs[0].at("extra_val_01"), "2");
    EXPECT_EQ(logs[0].at("extra_val_02"), "4");
    // Every one of them was taken (a refused call is answered with an error status).
    for (const char* path : {"/api/users/add/", "/api/game/result", "/api/log/play"}) {
        EXPECT_EQ(requestsTo(log, path).size(), statusCount(log, path, " 200")) << path;
    }
}

TEST_F(QuickPlayServer, AKillRightAfterTheResultIsWrittenLosesNothing) {
    // The result report stalls, so the process is still waiting on it when
    // the line arrives and the kill lands.
    DevServerProcess dev({"--mode", "/api/game/result=stall"});
    ASSERT_TRUE(dev.ready());
    const Outcome killed = quickPlay(args(dev.apiUrl(), dev.infoUrl(), "hard"), true);
    ASSERT_TRUE(killed.killed) << killed.out;
    EXPECT_NE(killed.out.find("\"previous_result\":-1,\"stored\":true}"), std::string::npos)
        << killed.out;

    // The next start, offline: the stored best is all it needs.
    const Outcome next = quickPlay(args("none", "none", "hard"));
    ASSERT_EQ(next.exitCode, 0) << next.out;
    EXPECT_NE(next.out.find("\"previous_result\":4,\"stored\":false}"), std::string::npos)
        << next.out;
}

}  // namespace
