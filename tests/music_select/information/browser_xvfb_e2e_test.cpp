// The in-app browser program end to end: the real game (headless) opens the
// notice page of the local server in the real browser program on a virtual
// X display. The page walks through its commands by itself: "#badge=0"
// clears the badge, a link to another host loads nothing (the other host, a
// second local server, sees no request), and "music_id=102" closes the
// browser, puts the song first in my music and starts its download; the
// cover leaves with the browser. Skipped without xvfb-run or the browser
// program (it needs GTK and WebKitGTK at build time).

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/headless_script_run.h"
#include "tests/support/journey_dump.h"

extern char** environ;

namespace browser_xvfb_e2e {

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string rest = path ? path : "";
    while (!rest.empty()) {
        const size_t colon = rest.find(':');
        const std::string dir = rest.substr(0, colon);
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) {
            return true;
        }
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

std::string browserProgram() {
    return (std::filesystem::path(tapband_test::tapbandBinary()).parent_path() / "tapband-browser")
        .string();
}

// A virtual X display for the length of a test: xvfb-run keeps one up
// around a shell that writes the display's name and then waits.
class VirtualDisplay {
public:
    VirtualDisplay() {
        // The shell hands the display and the authority file that lets
        // clients in over a pipe, then waits.
        const std::string command =
            "printf '%s\\n%s\\n' \"$DISPLAY\" \"$XAUTHORITY\"; exec sleep 600 >/dev/null";
        std::vector<std::string> args = {"xvfb-run", "-a", "-s",   "-screen 0 1024x768x24",
                                         "sh",       "-c", command};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        int fds[2];
        if (::pipe(fds) != 0) {
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawnattr_t attr;
        posix_spawnattr_init(&attr);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
        if (posix_spawnp(&pid_, "xvfb-run", &actions, &attr, argv.data(), environ) != 0) {
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        // Blocks until the two lines came, or the pipe closed without them.
        std::string text;
        char c = 0;
        while (pid_ > 0 && std::count(text.begin(), text.end(), '\n') < 2 &&
               ::read(fds[0], &c, 1) == 1) {
            text += c;
        }
        ::close(fds[0]);
        const size_t nl = text.find('\n');
        if (std::count(text.begin(), text.end(), '\n') == 2 && nl > 0) {
            name_ = text.substr(0, nl);
            authority_ = text.substr(nl + 1, text.size() - nl - 2);
        }
    }
    ~VirtualDisplay() {
        if (pid_ > 0) {
            ::kill(-pid_, SIGTERM);
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    const std::string& name() const { return name_; }
    const std::string& authority() const { return authority_; }

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string authority_;
};

const picojson::value& at(const picojson::value& v, const std::string& key) {
    static const picojson::value none;
    if (!v.is<picojson::object>()) {
        return none;
    }
    const auto& o = v.get<picojson::object>();
    auto it = o.find(key);
    return it == o.end() ? none : it->second;
}

TEST(BrowserUnderXvfb, ThePagesCommandsReachTheGameAndAForeignLinkLoadsNothing) {
    if (!tapband_test::DevServerProcess::available() || !onPath("xvfb-run") ||
        ::access(browserProgram().c_str(), X_OK) != 0) {
        GTEST_SKIP() << "needs the devserver, xvfb-run and the browser program";
    }
    // The "foreign" host: a second server under another host name.
    tapband_test::DevServerProcess elsewhere;
    ASSERT_TRUE(elsewhere.ready());
    std::string foreign = elsewhere.infoUrl() + "notice.html";
    foreign.replace(foreign.find("127.0.0.1"), 9, "localhost");
    // The pages' commands are the subject here; the gate has its own journey.
    tapband_test::ScratchDir dir;
    const std::string config = tapband_test::configWithGate(dir.path(), false);
    ASSERT_FALSE(config.empty());
    tapband_test::DevServerProcess server(
        {"--notice-page", "journey.html?foreign=" + foreign, "--config", config});
    ASSERT_TRUE(server.ready());

    VirtualDisplay display;
    ASSERT_FALSE(display.name().empty()) << "no virtual display came up";
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("XAUTHORITY", display.authority().c_str(), 1);
    ::setenv("TAPBAND_BROWSER", browserProgram().c_str(), 1);

    const std::string writable = dir.path() + "/writable";
    std::filesystem::create_directories(writable);
    std::ofstream(writable + "/UserDefault.txt") << "tapband-settings 1\n"
                                                    "i kUD_GAME_TYPE 1\n"
                                                    "b kUD_TUTORIAL_GAME_START_TAP 1\n"
                                                    "b kUD_TUTORIAL_GAME_START_GAME 1\n";
    tapband_test::ScriptOptions options;
    options.folder = dir.path();
    options.servers = tapband_test::serverOptions(server);
    options.extra = {"--size", "384x683"};
    // The menu's notice button opens the page (the local server's
    // configuration has the parents' gate off); the page's steps come a
    // second apart, so the waits are long in frames of the fast clock.
    const tapband_test::ScriptRun r = tapband_test::runScript(
        "wait-scene MusicSelectScene\nframes 90\n"
        "dump before.json\n"
        "drag 365 665 150 400 20\nframes 60\n"
        "tap 78 328\n"
        "wait-dialog WebViewCover 120\n"
        "wait-no-dialog WebViewCover 20000000\n"
        "frames 60000\n"
        "dump after.json\n",
        options);
    ::unsetenv("TAPBAND_BROWSER");
    ::unsetenv("DISPLAY");
    ::unsetenv("XAUTHORITY");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    picojson::object before;
    picojson::object after;
    ASSERT_TRUE(tapband_test::readDump(dir.path() + "/before.json", &before));
    ASSERT_TRUE(tapband_test::readDump(dir.path() + "/after.json", &after));
    EXPECT_EQ(at(at(picojson::value(before), "information"), "badge").to_str(), "1");
    EXPECT_EQ(at(at(picojson::value(after), "information"), "badge").to_str(), "0");
    const picojson::value& myMusic = after["myMusic"];
    ASSERT_TRUE(myMusic.is<picojson::array>() && !myMusic.get<picojson::array>().empty());
    EXPECT_EQ(myMusic.get<picojson::array>().front().to_str(), "102");
    EXPECT_NE(server.requestLog().find("music102_data"), std::string::npos);
    EXPECT_EQ(elsewhere.requestLog().find("notice.html"), std::string::npos)
        << elsewhere.requestLog();
}

}  // namespace browser_xvfb_e2e
