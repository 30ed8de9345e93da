// The real tapband binary driven by scripts (--script) on a quick-play game.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/headless_script_run.h"

namespace {

using tapband_test::ScriptOptions;
using tapband_test::ScriptRun;

// Starts the real binary with a script and judges it from outside, by its exit code, its output,
// the JSON dumps, a screenshot and the server's log. Each test fills ScriptOptions, hands the
// script text to runScript and gets a finished run back, so the files are read after the process
// has ended. A scratch folder joins the two sides: the script writes relative names and the test
// opens the same names through dir.file. The dumps are walked with at, which answers a missing key
// with a null value so that a caller can test its type.
const picojson::value& at(const picojson::object& o, const std::string& key) {
    // Static because a reference to it is returned. A default picojson value is null, so is<T>()
    // on it is false for objects, arrays, strings and numbers, and to_str() gives "null", which
    // equals no scene name used here.
    static const picojson::value none;
    auto it = o.find(key);
    return it == o.end() ? none : it->second;
}

// A value that is not an array, such as the null from at, counts as not holding the string, and
// elements of other types are passed over.
bool hasString(const picojson::value& array, const std::string& s) {
    if (!array.is<picojson::array>()) {
        return false;
    }
    for (const picojson::value& v : array.get<picojson::array>()) {
        if (v.is<std::string>() && v.get<std::string>() == s) {
            return true;
        }
    }
    return false;
}

// Width and height from a PNG's header; false when it is not a PNG.
bool pngSize(const std::string& path, uint32_t* width, uint32_t* height) {
    std::ifstream f(path, std::ios::binary);
    // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
    // type, 4 of width and 4 of height. A missing or shorter file makes the read fail.
    unsigned char head[24] = {};
    if (!f.read(reinterpret_cast<char*>(head), sizeof head)) {
        return false;
    }
    static const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // IHDR has to be the first chunk, so its name stands at bytes 12 to 15. The outputs are
    // written after this check, so a refused file leaves them as they were.
    if (!std::equal(SIGNATURE, SIGNATURE + 8, head) ||
        std::string(head + 12, head + 16) != "IHDR") {
        return false;
    }
    // PNG numbers are stored high byte first. Each byte is widened to uint32_t before its shift,
    // since a plain int could overflow on a high byte of 0x80 or more. The bytes 00 00 01 80 give
    // 256 + 128 = 384, the height expected below.
    auto be32 = [&](int i) {
        return uint32_t(head[i]) << 24 | uint32_t(head[i + 1]) << 16 | uint32_t(head[i + 2]) << 8 |
               uint32_t(head[i + 3]);
    };
    *width = be32(16);
    *height = be32(20);
    return true;
}

TEST(HeadlessScript, AQuickPlayGameRunsToItsResultPaperUnderAScript) {
    tapband_test::ScratchDir dir;
    ScriptOptions options;
    options.folder = dir.path();
    // The size given here comes back at the end as the screenshot's width and height. No
    // difficulty is passed, and the result is looked up under "easy".
    options.extra = {"--play", "16", "--autoplay", "--size", "216x384"};
    const ScriptRun r = tapband_test::runScript(
        "# play song 16 by itself and look at the result paper\n"
        "wait-scene GameScene\n"
        "expect-no-dialog GameResultLayer\n"
        "dump before.json\n"
        "wait-dialog GameResultLayer 20000\n"
        "frames 120\n"
        "screenshot shots/result.png\n"
        "dump after.json\n",
        options);
    // Stops the test here on failure, because the dumps and the picture exist only if the script
    // got through to its last lines.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Autoplay still prints its result line; the script, not the result, ends the run.
    EXPECT_NE(r.out.find("\"song\":16"), std::string::npos) << r.out;

    picojson::object before;
    picojson::object after;
    std::string error;
    // The dump names in the script are relative, and they turn up in the scratch folder.
    ASSERT_TRUE(tapband_test::readDump(dir.file("before.json"), &before, &error)) << error;
    ASSERT_TRUE(tapband_test::readDump(dir.file("after.json"), &after, &error)) << error;
    EXPECT_EQ(at(before, "scene").to_str(), "GameScene");
    EXPECT_EQ(at(after, "scene").to_str(), "GameScene");
    EXPECT_FALSE(hasString(at(before, "dialogs"), "GameResultLayer"));
    EXPECT_TRUE(hasString(at(after, "dialogs"), "GameResultLayer"));
    // The type is asserted first because get<double>() needs a value that really holds a number.
    ASSERT_TRUE(at(before, "frame").is<double>());
    // Strictly more than 120: the paper was not up at the first dump, so wait-dialog ran at least
    // one frame before the 120 of the frames command. A first dump at frame 50 means the second
    // comes at 171 or later.
    EXPECT_GT(at(after, "frame").get<double>(), at(before, "frame").get<double>() + 120);

    // A fresh writable folder: no result before the game, a perfect easy one after it.
    ASSERT_TRUE(at(before, "results").is<picojson::object>());
    EXPECT_TRUE(at(before, "results").get<picojson::object>().empty())
        << at(before, "results").serialize();
    // Results are nested by song and then by difficulty, and the song number is a string key:
    // results, "16", "easy", playResult.
    const picojson::value& song = at(at(after, "results").get<picojson::object>(), "16");
    ASSERT_TRUE(song.is<picojson::object>()) << at(after, "results").serialize();
    const picojson::value& easy = at(song.get<picojson::object>(), "easy");
    ASSERT_TRUE(easy.is<picojson::object>()) << song.serialize();
    EXPECT_EQ(at(easy.get<picojson::object>(), "playResult").get<double>(), 4);  // perfect
    EXPECT_EQ(at(easy.get<picojson::object>(), "playScore").get<double>(), 100);

    // The store holds what the game chose, with its type.
    ASSERT_TRUE(at(after, "store").is<picojson::object>());
    const picojson::value& gameType =
        at(at(after, "store").get<picojson::object>(), "kUD_GAME_TYPE");
    ASSERT_TRUE(gameType.is<double>()) << at(after, "store").serialize();
    EXPECT_EQ(gameType.get<double>(), 1);  // play mode
    // Every kind of installed version is listed (packaged songs install nothing here).
    ASSERT_TRUE(at(after, "installed").is<picojson::object>());
    for (const char* kind :
         {"genre_image", "music_image", "music_sample", "music_data", "instrument"}) {
        // A kind that is missing comes back from at as null and fails with its name. An empty
        // object passes, which is what a run without installs may give.
        EXPECT_TRUE(at(at(after, "installed").get<picojson::object>(), kind).is<picojson::object>())
            << kind;
    }
    EXPECT_TRUE(at(after, "myMusic").is<picojson::array>());

    uint32_t width = 0;
    uint32_t height = 0;
    // The test never creates the shots folder, so this also shows that the folder is made on the
    // way to writing the picture.
    ASSERT_TRUE(pngSize(dir.file("shots/result.png"), &width, &height));
    EXPECT_EQ(width, 216u);
    EXPECT_EQ(height, 384u);
}

TEST(HeadlessScript, FailuresExitWithThreeAndNameTheLine) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::string> extra;
        int exitCode;
        const char* message;  // a line of stderr
        // Whether the run got far enough to create musics.db in the writable folder.
        bool gameStarted;
    };
    const std::vector<Case> cases = {
        {"a failed expectation",
         "wait-scene GameScene\nexpect-scene TitleScene\ndump never.json\n",
         {"--play", "16", "--no-gl"},
         3,
         "tapband: script line 2: expect-scene TitleScene: running: GameScene\n",
         true},
        {"a wait that runs out",
         "\nwait-dialog GameResultLayer 30\ndump never.json\n",
         {"--play", "16", "--no-gl"},
         3,
         "tapband: script line 2: wait-dialog GameResultLayer: not shown in 30 frames (running: ",
         true},
        {"a screenshot without pixels",
         "frames 1\nscreenshot never.png\n",
         {"--play", "16", "--no-gl"},
         3,
         "tapband: script line 2: screenshot never.png: no pixels in a run without GL\n",
         true},
        // Nothing starts: the writable folder stays empty.
        {"a bad line",
         "frames 1\n# fine\nfly 1 2\ndump never.json\n",
         {"--play", "16"},
         3,
         "tapband: script line 3: unknown command \"fly\"\n",
         false},
        {"arguments that do not fit",
         "tap 1\n",
         {"--play", "16"},
         3,
         "tapband: script line 1: tap 1: tap wants X Y\n",
         false},
        // The game ends first (a song that cannot be played): its own status,
        // unless the script still wanted to check something.
        {"the game ending first",
         "frames 10\ndump never.json\n",
         {"--play", "4242", "--no-gl"},
         1,
         "tapband: script line 1: the game ended; the rest is skipped\n",
         true},
        {"a check after the game ended",
         "frames 10\nwait-scene GameScene\n",
         {"--play", "4242", "--no-gl"},
         3,
         "tapband: script line 2: wait-scene GameScene: the game ended before this line",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so a file left by one run cannot decide the checks of the
        // next.
        tapband_test::ScratchDir dir;
        ScriptOptions options;
        options.folder = dir.path();
        options.extra = c.extra;
        const ScriptRun r = tapband_test::runScript(c.script, options);
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // The scripts that name a never file do so at or after the line that fails or is skipped,
        // so finding one would mean the script went on.
        EXPECT_FALSE(std::filesystem::exists(dir.file("never.json")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("never.png")));
        // A script refused while it is read must leave no database, and a run that failed later
        // must have one. This tells an early refusal from a late failure with the same exit code
        // 3.
        EXPECT_EQ(std::filesystem::exists(dir.file("writable/musics.db")), c.gameStarted);
    }
}

TEST(HeadlessScript, ScriptOptionsAreChecked) {
    tapband_test::ScratchDir dir;
    ScriptOptions options;
    options.folder = dir.path();
    // A frame limit together with a script is an option error, status 2, although the script
    // itself is a good one.
    options.extra = {"--frames", "10"};
    EXPECT_EQ(tapband_test::runScript("frames 1\n", options).exitCode, 2);
    options.extra = {"--script", dir.file("missing.script")};  // the last --script wins
    // The text passed here is valid, so status 3 has to come from the missing file named in the
    // extra options.
    const ScriptRun missing = tapband_test::runScript("frames 1\n", options);
    EXPECT_EQ(missing.exitCode, 3);
    EXPECT_NE(missing.err.find("cannot read the script " + dir.file("missing.script")),
              std::string::npos)
        << missing.err;
}

}  // namespace

TEST(HeadlessScript, AScriptedGameReportsToTheServerBeforeItExits) {
    // Declared before the run so that the server outlives the game process and its log can still
    // be read afterwards.
    tapband_test::DevServerProcess server;
    // A build without the server skips the test instead of failing it.
    if (!server.ready()) {
        GTEST_SKIP() << "no devserver in this build";
    }
    tapband_test::ScratchDir dir;
    ScriptOptions options;
    options.folder = dir.path();
    options.servers = tapband_test::serverOptions(server);
    options.extra = {"--play", "16", "--autoplay", "--no-gl"};
    // The script ends the moment the paper opens: the result is still on its way.
    const ScriptRun r =
        tapband_test::runScript("wait-dialog GameResultLayer 20000\ndump state.json\n", options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    picojson::object state;
    std::string error;
    ASSERT_TRUE(tapband_test::readDump(dir.file("state.json"), &state, &error)) << error;
    // Registered with the server before the game started.
    EXPECT_TRUE(at(at(state, "store").get<picojson::object>(), "kUD_ACCOUNT_ID").is<std::string>())
        << at(state, "store").serialize();
    // The process has already ended here, so a report found in the log was sent before the exit,
    // even though the script stopped as soon as the paper was shown.
    EXPECT_NE(server.requestLog().find("/api/game/result?"), std::string::npos)
        << server.requestLog();
}
