// Whole launches of the real binary: splash, title with the start-up chain,
// then music select, online against the local server, offline, against a
// server that never answers, and relaunches with and without an update.

#include <gtest/gtest.h>

#include <picojson.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/headless_script_run.h"
#include "tests/support/silent_server.h"

namespace {

namespace fs = std::filesystem;
using tapband_test::ScriptOptions;
using tapband_test::ScriptRun;

// The packaged songs a first start installs: the samples and the tutorial song.
const int kPackagedSongs[] = {16, 52, 53, 297, 9999};
// Script budgets are given in frames, so seconds are multiplied by this: 30 s is 1800 frames, and
// the 7200 frames in kLaunch are 120 s.
constexpr int kFramesPerSecond = 60;

// From the splash to music select with its mode window, then a dump.
constexpr const char* kLaunch =
    "wait-scene SplashScene\n"
    "wait-scene TitleScene\n"
    "wait-scene MusicSelectScene 7200\n"
    "wait-dialog MusicSelectModeChangeWindow\n"
    "dump launch.json\n";

// Until music select is in the tree the title hands over to nowhere useful.
bool musicSelectBuilt() {
    // Looks in the source tree at run time, not in the binary under test.
    return fs::exists(fs::path(TAPBAND_SOURCE_DIR) / "music_select/select/MusicSelectScene.h");
}

// A macro and not a function, because GTEST_SKIP returns from the function it stands in: inside a
// helper it would leave only the helper and the test would run on.
#define SKIP_WITHOUT_MUSIC_SELECT()                                   \
    if (!musicSelectBuilt()) {                                        \
        GTEST_SKIP() << "music select is not part of this build yet"; \
    }

// Gives a null value for a missing key or a non-object, so lookups can be nested without a check
// at each level. The result refers into v, so v must live as long as the result is used; the null
// is static for the same reason. Calling get on that null is a type error, so tests ask is<T>()
// first where a key may be absent.
const picojson::value& at(const picojson::value& v, const std::string& key) {
    static const picojson::value none;
    if (!v.is<picojson::object>()) {
        return none;
    }
    const auto& o = v.get<picojson::object>();
    auto it = o.find(key);
    return it == o.end() ? none : it->second;
}

// A read that fails is recorded as a test failure but does not stop the test, since the ASSERT
// macros cannot be used in a function that returns a value.
picojson::value dumpOf(const std::string& path) {
    picojson::object o;
    std::string error;
    EXPECT_TRUE(tapband_test::readDump(path, &o, &error)) << error;
    return picojson::value(o);
}

std::vector<std::string> noServers() {
    return {"--api-url", "none", "--information-url", "none", "--content-url", "none"};
}

// The base has to end with a slash: "api/" and "info/" are appended to it directly, and the
// content address is the base itself.
std::vector<std::string> serversAt(const std::string& base) {
    return {"--api-url", base + "api/", "--information-url", base + "info/", "--content-url", base};
}

// Song 16 gives music_score_16_1.score.
std::string chart(int song) {
    return "music_score_" + std::to_string(song) + "_1.score";
}

// The device model the desktop host reports, as the configuration matches it.
std::string desktopModel() {
    // Where this file cannot be opened, getline leaves the name empty and the fallback below
    // applies.
    std::ifstream in("/sys/class/dmi/id/product_name");
    std::string name;
    std::getline(in, name);
    // Trimmed before the empty check, so that a name made only of blanks also ends up as the
    // fallback.
    while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) {
        name.pop_back();
    }
    if (name.empty()) {
        name = "Desktop";
    }
    // Inner blanks have to go because a start-time entry separates model, OS and device by blanks:
    // "Model X" would be read as model "Model" on OS "X".
    std::erase(name, ' ');
    return name;
}

// The packaged configuration with a start-time entry for this machine.
std::string configWithStartTime(const std::string& folder, double seconds) {
    std::ifstream in(fs::path(TAPBAND_PACKAGE_DIR) / "musics" / "configs.json");
    std::stringstream text;
    text << in.rdbuf();
    picojson::value doc;
    // picojson::parse returns the error text, so empty means success.
    EXPECT_TRUE(picojson::parse(doc, text.str()).empty());
    picojson::object entry;
    entry["conf_key"] = picojson::value("start_time");
    entry["conf_value"] = picojson::value(seconds);
    entry["conf_str"] = picojson::value(desktopModel());
    // Appended last, because on a full tie the later entry wins. Both get calls return references,
    // so the array inside doc itself grows.
    doc.get<picojson::object>()["config"].get<picojson::array>().push_back(picojson::value(entry));
    const std::string path = folder + "/configs.json";
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // its path is handed to the server.
    std::ofstream(path) << doc.serialize();
    return path;
}

// The endpoints the server saw, in order, without their queries.
std::vector<std::string> endpoints(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        // Only GET lines count; a request made with another method is left out of the result.
        size_t get = line.find("GET /");
        if (get == std::string::npos) {
            continue;
        }
        // Skips the four characters of "GET " and keeps the slash. The target then ends at the
        // query or at the blank before the protocol: "GET /api/app/configs?v=1 HTTP/1.1" becomes
        // "/api/app/configs".
        std::string target = line.substr(get + 4);
        target = target.substr(0, target.find_first_of("? "));
        out.push_back(target);
    }
    return out;
}

// Where each wanted endpoint first appears; -1 when it never does.
std::vector<long> positions(const std::vector<std::string>& seen,
                            const std::vector<std::string>& wanted) {
    std::vector<long> out;
    for (const std::string& w : wanted) {
        // Only the first appearance counts, so a repeated request later in the log does not
        // disturb the order check.
        auto it = std::find(seen.begin(), seen.end(), w);
        out.push_back(it == seen.end() ? -1 : it - seen.begin());
    }
    return out;
}

TEST(LaunchJourney, AFreshInstallOnlineReachesMusicSelectWithEverythingInPlace) {
    SKIP_WITHOUT_MUSIC_SELECT();
    if (!tapband_test::DevServerProcess::available()) {
        GTEST_SKIP() << "no devserver in this build";
    }
    tapband_test::ScratchDir dir;
    // Declared after dir and therefore destroyed before it, so the folder with the configuration
    // outlives the server that was given it. The value 0.125 is exact in binary and does not pick
    // up rounding on its way through JSON and the store.
    tapband_test::DevServerProcess server({"--config", configWithStartTime(dir.path(), 0.125)});
    ASSERT_TRUE(server.ready());
    ScriptOptions options;
    options.folder = dir.path();
    options.servers = tapband_test::serverOptions(server);
    ScriptRun run = tapband_test::runScript(kLaunch, options);
    // Checked before the dump is read: the dump is the script's last command, so a run that
    // stopped early may not have written one.
    ASSERT_EQ(run.exitCode, 0) << run.err;

    picojson::value state = dumpOf(dir.path() + "/launch.json");
    const picojson::value& store = at(state, "store");
    EXPECT_TRUE(at(store, "kUD_APP_VERSION").is<std::string>()) << store.serialize();
    EXPECT_TRUE(at(store, "kUD_ACCOUNT_ID").is<std::string>()) << store.serialize();
    // ASSERT and not EXPECT, because the next line calls get<double>(), which must not run on a
    // missing value.
    ASSERT_TRUE(at(store, "kUD_START_TIME").is<double>()) << store.serialize();
    EXPECT_DOUBLE_EQ(at(store, "kUD_START_TIME").get<double>(), 0.125);

    const fs::path writable = fs::path(dir.path()) / "writable";
    EXPECT_TRUE(fs::exists(writable / "musics.db"));
    for (int song : kPackagedSongs) {
        EXPECT_TRUE(fs::exists(writable / chart(song))) << song;
    }

    // The order matters: each endpoint must first appear later in the log than the one before it.
    const std::vector<std::string> wanted = {"/api/users/add/",
                                             "/api/log/access",
                                             "/api/app/configs",
                                             "/api/musics/list",
                                             "/api/users/update_game_status",
                                             "/info/handler",
                                             "/api/information/app"};
    // This local hides the helper at() for the rest of the test, so JSON lookups have to be done
    // above it.
    std::vector<long> at = positions(endpoints(server.requestLog()), wanted);
    for (size_t i = 0; i < wanted.size(); ++i) {
        SCOPED_TRACE(wanted[i]);
        // Ends the test at a missing endpoint, so that -1 never serves as the earlier position in
        // the comparison below.
        ASSERT_GE(at[i], 0) << server.requestLog();
        if (i > 0) {
            EXPECT_GT(at[i], at[i - 1]) << server.requestLog();
        }
    }
}

TEST(LaunchJourney, OfflineMusicSelectAppearsWellWithinTheTimeLimitWithThePackagedSongs) {
    SKIP_WITHOUT_MUSIC_SELECT();
    tapband_test::ScratchDir dir;
    ScriptOptions options;
    options.folder = dir.path();
    options.servers = noServers();
    // Half the limit: the chain must not have waited for it.
    ScriptRun run =
        tapband_test::runScript("wait-scene MusicSelectScene " +
                                    std::to_string(30 * kFramesPerSecond) + "\ndump launch.json\n",
                                options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    picojson::value state = dumpOf(dir.path() + "/launch.json");
    const picojson::value& installed = at(at(state, "installed"), "music_data");
    // The dump keys songs by their id as text, and picojson holds numbers as double, hence
    // to_string and is<double>.
    for (int song : kPackagedSongs) {
        EXPECT_TRUE(at(installed, std::to_string(song)).is<double>())
            << song << " " << installed.serialize();
    }
    // With no server there is nobody to create a user, so the account id must be absent.
    EXPECT_FALSE(at(at(state, "store"), "kUD_ACCOUNT_ID").is<std::string>());
}

TEST(LaunchJourney, AServerThatNeverAnswersHoldsTheTitleUntilTheTimeLimit) {
    SKIP_WITHOUT_MUSIC_SELECT();
    tapband_test::SilentServer silent;
    ASSERT_TRUE(silent.ready());
    tapband_test::ScratchDir dir;
    ScriptOptions options;
    options.folder = dir.path();
    options.servers = serversAt(silent.url());
    // The 90 s budget is 5400 frames, which leaves room beyond the 60 s limit. The 600 frames
    // after music select appears are ten more seconds in which anything arriving late could still
    // change the scene or the store.
    ScriptRun run = tapband_test::runScript(
        "wait-scene TitleScene\n"
        "dump title.json\n"
        "wait-scene MusicSelectScene " +
            std::to_string(90 * kFramesPerSecond) +
            "\ndump launch.json\n"
            "frames 600\n"
            "expect-scene MusicSelectScene\n"
            "dump later.json\n",
        options);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // The temporary dump lives until the end of this statement, long enough for the number to be
    // copied out of it.
    const double titleFrame = at(dumpOf(dir.path() + "/title.json"), "frame").get<double>();
    picojson::value state = dumpOf(dir.path() + "/launch.json");
    // Not before the limit has passed on the game's clock.
    EXPECT_GE(at(state, "frame").get<double>() - titleFrame, 60.0 * kFramesPerSecond);
    // The packaged installs are local and finished; no user was created.
    EXPECT_TRUE(at(at(state, "store"), "kUD_APP_VERSION").is<std::string>());
    EXPECT_FALSE(at(at(state, "store"), "kUD_ACCOUNT_ID").is<std::string>());
    picojson::value later = dumpOf(dir.path() + "/later.json");
    // picojson keeps object keys sorted, so equal stores serialize to equal text.
    EXPECT_EQ(at(later, "store").serialize(), at(state, "store").serialize());
}

TEST(LaunchJourney, ARelaunchReinstallsThePackagedSongsOnlyAfterAnUpdate) {
    SKIP_WITHOUT_MUSIC_SELECT();
    tapband_test::ScratchDir dir;
    ScriptOptions options;
    options.folder = dir.path();
    // These options are shared by all the runs below; the same folder is what makes the later ones
    // relaunches and not first starts.
    options.servers = noServers();
    const std::string script = "wait-scene MusicSelectScene 3600\ndump launch.json\n";
    ScriptRun first = tapband_test::runScript(script, options);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const fs::path writable = fs::path(dir.path()) / "writable";
    // Copied into a string of its own, since the dump it comes from is gone after this statement.
    const std::string version =
        at(at(dumpOf(dir.path() + "/launch.json"), "store"), "kUD_APP_VERSION").get<std::string>();
    ASSERT_FALSE(version.empty());

    struct Case {
        const char* name;
        bool updated;  // the stored version is an older one
    };
    // The first case leaves the chart of song 16 missing. The second removes it again, which is no
    // error for fs::remove, and expects it back.
    for (const Case& c : {Case{"same version", false}, Case{"after an update", true}}) {
        SCOPED_TRACE(c.name);
        // A song whose data is gone shows whether the installs ran again.
        fs::remove(writable / chart(16));
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((writable / "musics.db").c_str(), &db), SQLITE_OK);
        // The row is set back together with the file, so the catalogue does not go on recording
        // data that has been deleted.
        EXPECT_EQ(sqlite3_exec(db, "update musics set data_inner_version = -1 where id = 16",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        // Closed before the relaunch, so the test holds no connection while the game uses the
        // database.
        sqlite3_close(db);
        if (c.updated) {
            const fs::path settings = writable / "UserDefault.txt";
            std::ifstream in(settings);
            std::stringstream text;
            text << in.rdbuf();
            std::string s = text.str();
            const std::string line = "kUD_APP_VERSION " + version;
            // Guards the replace below, which throws when given npos as its position.
            ASSERT_NE(s.find(line), std::string::npos) << s;
            s.replace(s.find(line), line.size(), "kUD_APP_VERSION 0.0.0-old");
            // The unnamed stream is flushed and closed here, before the relaunch reads the
            // settings.
            std::ofstream(settings, std::ios::trunc) << s;
        }
        ScriptRun again = tapband_test::runScript(script, options);
        ASSERT_EQ(again.exitCode, 0) << again.err;
        EXPECT_EQ(fs::exists(writable / chart(16)), c.updated);
        // Holds in both cases: the old version written above must have been replaced by the
        // current one.
        EXPECT_EQ(at(at(dumpOf(dir.path() + "/launch.json"), "store"), "kUD_APP_VERSION")
                      .get<std::string>(),
                  version);
    }
}

}  // namespace
