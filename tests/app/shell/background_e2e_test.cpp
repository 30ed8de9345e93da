// Going to the background on the real binary, under scripts, against the
// local server: a long absence starts again at the splash and comes back to
// music select, a shorter one changes nothing, and leaving during a game
// abandons it without a result anywhere.

#include <curl/curl.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/headless_script_run.h"
#include "tests/support/journey_dump.h"
#include "tests/support/journey_fixture.h"

// Named, not anonymous: the test folders build as one unit each.
namespace background_journeys {

using tapband_test::at;
using tapband_test::ScriptOptions;
using tapband_test::ScriptRun;

size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// The devserver's own tally of what it stored ("users", "play_log",
// "results", ...); an empty object when it cannot be read.
picojson::value storedCounts(const tapband_test::DevServerProcess& server) {
    std::string body;
    CURL* curl = curl_easy_init();
    if (!curl) {
        return picojson::value(picojson::object());
    }
    const std::string url = server.contentUrl() + "_control/stats";
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode rc = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    picojson::value v;
    if (rc != CURLE_OK || !picojson::parse(v, body).empty()) {
        return picojson::value(picojson::object());
    }
    return v;
}

class BackgroundJourneys : public tapband_test::JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        options_.extra.push_back("--no-gl");
    }
};

TEST_F(BackgroundJourneys, OnlyAnAbsenceOfMoreThanFiveMinutesStartsAgainAtTheSplash) {
    struct Case {
        const char* seconds;
        const char* sceneRightAfter;
    };
    for (const Case& c : {Case{"299", "MusicSelectScene"}, Case{"301", "SplashScene"}}) {
        SCOPED_TRACE(c.seconds);
        tapband_test::DevServerProcess server;
        ASSERT_TRUE(server.ready());
        const ScriptRun r =
            run(server, std::string("wait-scene MusicSelectScene\nframes 90\n") + "background " +
                            c.seconds + "\n" + "expect-scene " + c.sceneRightAfter +
                            "\n"
                            "wait-scene MusicSelectScene 7200\n"
                            "frames 90\n"
                            "dump back.json\n");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const picojson::value back = dump("back.json");
        EXPECT_EQ(at(back, "scene").to_str(), "MusicSelectScene");
        // Nothing but the hub (with the local server's recommended app): no
        // mode window or leftover question on top.
        EXPECT_EQ(at(back, "dialogs").serialize(), R"(["AppLinkButtonLayer"])");
    }
}

TEST_F(BackgroundJourneys, LeavingDuringAGameAbandonsItWithoutAResult) {
    tapband_test::DevServerProcess server;
    ASSERT_TRUE(server.ready());
    options_.extra.push_back("--autoplay");
    // The middle song, one player, easy; the game plays itself for a while.
    const ScriptRun r = run(server,
                            "wait-scene MusicSelectScene\nframes 90\n"
                            "tap 192 393\nwait-dialog MusicDetailLayer 120\nframes 40\n"
                            "tap 112 256\ntap 82 171\n"
                            "wait-scene GameScene 3000\n"
                            "wait-no-dialog EyeCatchLayer 3000\n"
                            "frames 600\n"
                            "dump playing.json\n"
                            "background 5\n"
                            "wait-scene MusicSelectScene 3000\n"
                            // Long enough for a finished song to have ended and
                            // reported, had the game gone on.
                            "frames 6000\n"
                            "expect-scene MusicSelectScene\n"
                            "dump home.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const picojson::value playing = dump("playing.json");
    EXPECT_EQ(at(playing, "scene").to_str(), "GameScene");
    const picojson::value home = dump("home.json");
    EXPECT_TRUE(tapband_test::keysOf(at(home, "results")).empty())
        << at(home, "results").serialize();
    // The game was announced to the server, but no result followed.
    const std::string log = server.requestLog();
    EXPECT_NE(log.find("/api/log/play"), std::string::npos) << log;
    EXPECT_EQ(log.find("/api/game/result"), std::string::npos) << log;
    const picojson::value stored = storedCounts(server);
    ASSERT_TRUE(at(stored, "results").is<double>()) << stored.serialize();
    EXPECT_EQ(at(stored, "results").get<double>(), 0) << stored.serialize();
    EXPECT_GE(at(stored, "play_log").get<double>(), 1) << stored.serialize();
}

}  // namespace background_journeys
