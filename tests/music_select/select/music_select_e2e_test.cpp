// Whole journeys through music select on the real binary, under scripts,
// against the local content server: the launch into music select, the exit
// question on Back.

#include <gtest/gtest.h>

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

const picojson::value& at(const picojson::value& v, const std::string& key) {
    static const picojson::value none;
    if (!v.is<picojson::object>()) {
        return none;
    }
    const auto& o = v.get<picojson::object>();
    auto it = o.find(key);
    return it == o.end() ? none : it->second;
}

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

class MusicSelectJourney : public ::testing::Test {
protected:
    void SetUp() override {
        if (!tapband_test::DevServerProcess::available()) {
            GTEST_SKIP() << "no devserver built";
        }
        options_.folder = dir_.path();
        options_.extra = {"--no-gl"};
    }

    // A child who has been here before: the play mode is chosen and both
    // lessons are taken, so music select opens without a window or a lesson.
    void returningChild() {
        const std::string writable = dir_.path() + "/writable";
        std::filesystem::create_directories(writable);
        std::ofstream f(writable + "/UserDefault.txt");
        f << "tapband-settings 1\n"
             "i kUD_GAME_TYPE 1\n"
             "b kUD_TUTORIAL_GAME_START_TAP 1\n"
             "b kUD_TUTORIAL_GAME_START_GAME 1\n";
    }

    picojson::value dump(const std::string& name) {
        picojson::object o;
        std::string error;
        EXPECT_TRUE(tapband_test::readDump(dir_.file(name), &o, &error)) << error;
        return picojson::value(o);
    }

    tapband_test::ScratchDir dir_;
    ScriptOptions options_;
};

TEST_F(MusicSelectJourney, LaunchOpensMusicSelectWithThePackagedSongsAndBackAsksToLeave) {
    tapband_test::DevServerProcess server;
    ASSERT_TRUE(server.ready());
    options_.servers = tapband_test::serverOptions(server);
    returningChild();
    const ScriptRun r = tapband_test::runScript(
        "wait-scene MusicSelectScene\n"
        "frames 90\n"
        "dump select.json\n"
        "key back\n"
        "wait-dialog ConfirmExit 60\n"
        "dump exit.json\n"
        "key back\n"
        "wait-no-dialog ConfirmExit 60\n"
        "expect-scene MusicSelectScene\n",
        options_);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const picojson::value select = dump("select.json");
    EXPECT_EQ(at(select, "scene").to_str(), "MusicSelectScene");
    EXPECT_TRUE(at(select, "dialogs").is<picojson::array>() &&
                at(select, "dialogs").get<picojson::array>().empty())
        << at(select, "dialogs").serialize();
    // The packaged songs are in my music and their data is installed.
    EXPECT_TRUE(at(select, "myMusic").is<picojson::array>() &&
                !at(select, "myMusic").get<picojson::array>().empty())
        << at(select, "myMusic").serialize();
    EXPECT_TRUE(at(at(at(select, "installed"), "music_data"), "16").is<double>())
        << at(select, "installed").serialize();
    // One question; a second Back takes it back and the app goes on.
    const picojson::value exit = dump("exit.json");
    EXPECT_TRUE(hasString(at(exit, "dialogs"), "ConfirmExit")) << at(exit, "dialogs").serialize();
}

}  // namespace
