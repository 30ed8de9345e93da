// The loop a child goes round on the real binary, under scripts, against the
// local server: a first clear tells the stories that fell due and hands out
// a pad set, which the chooser then shows chosen; the album replays a seen
// story and keeps unseen ones locked; the next-goal strip opens the
// achievement list; a locked pad set tells how to win it; the start-up
// notices set the menu's badge and the recommended app shows its button.
// Pages talk to the game through a stand-in for the browser program that
// speaks its line protocol: a page's "#badge=0" clears the badge, a pad-set
// command installs and selects the set, "music_id=N" closes the browser and
// puts N first in my music, a link to another host loads nothing, and the
// cover leaves with the browser. With the parents' gate on, a child's taps
// open nothing.
//
// Places are design points of the 384 x 683 page (origin bottom left).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/headless_script_run.h"
#include "tests/support/journey_dump.h"
#include "tests/support/journey_fixture.h"

namespace story_loop_e2e {

using tapband_test::ScriptOptions;
using tapband_test::ScriptRun;

constexpr const char* MIDDLE_SONG = "192 393";
constexpr const char* DETAIL_ONE_PLAYER = "112 256";
constexpr const char* DETAIL_EASY = "82 171";
constexpr const char* RESULT_HOME = "281 80";
// The page corner pulled down into the page opens the menu.
constexpr const char* OPEN_MENU = "drag 365 665 150 400 20\nframes 60\n";
// The menu's buttons once it is open.
constexpr const char* MENU_ALBUM = "192 543";
constexpr const char* MENU_PADS = "78 473";
constexpr const char* MENU_NEWS = "78 328";
// The next-goal strip under the genre gauge.
constexpr const char* NEXT_GOAL = "192 587";
// The chooser's change button for pad sets, and on the pad-set page the
// first locked set (right column, second row).
constexpr const char* CHANGE_PADS = "262 386";
constexpr const char* LOCKED_PAD_SET = "267 283";
// Album page 1, its second scene (seen at the first start), and page 2's
// third scene (not seen yet).
constexpr const char* ALBUM_SEEN = "229 438";
constexpr const char* ALBUM_UNSEEN = "291 338";

const picojson::value& at(const picojson::value& v, const std::string& key) {
    static const picojson::value none;
    if (!v.is<picojson::object>()) {
        return none;
    }
    const auto& o = v.get<picojson::object>();
    auto it = o.find(key);
    return it == o.end() ? none : it->second;
}

int count(const picojson::value& array, const std::string& s) {
    int n = 0;
    if (array.is<picojson::array>()) {
        for (const picojson::value& v : array.get<picojson::array>()) {
            n += v.is<std::string>() && v.get<std::string>() == s;
        }
    }
    return n;
}

std::vector<int> ints(const picojson::value& array) {
    std::vector<int> out;
    if (array.is<picojson::array>()) {
        for (const picojson::value& v : array.get<picojson::array>()) {
            if (v.is<double>()) {
                out.push_back(static_cast<int>(v.get<double>()));
            }
        }
    }
    return out;
}

bool contains(const std::vector<int>& v, int x) {
    return std::find(v.begin(), v.end(), x) != v.end();
}

int number(const picojson::value& v) {
    return v.is<double>() ? static_cast<int>(v.get<double>()) : -1000;
}

std::string tap(const char* where) {
    return std::string("tap ") + where + "\n";
}

class StoryLoopJourneys : public tapband_test::JourneyTest {
protected:
    void TearDown() override {
        ::unsetenv("TAPBAND_BROWSER");
        keepScreenshots();
    }

    // The run's screenshots go to screenshots/<test>/ in the build tree, to
    // be looked at after the run.
    void keepScreenshots() const {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        const std::filesystem::path to =
            std::filesystem::path(TAPBAND_BINARY_DIR) / "screenshots" / info->name();
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(dir_.path(), ec)) {
            if (e.path().extension() == ".png") {
                std::filesystem::create_directories(to, ec);
                std::filesystem::copy_file(e.path(), to / e.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing, ec);
            }
        }
    }

    // A stand-in for the browser program. Started for the n-th time it asks
    // the game about the page it was started with and then about each page
    // of sessions[n] in turn, writes the page and every line the game sends
    // into answers.txt, and reports itself closed when the game says close
    // (or, when the game never does, once the game has gone).
    void useFakeBrowser(const std::vector<std::vector<std::string>>& sessions) {
        const std::string path = dir_.path() + "/fake-browser";
        std::ofstream f(path);
        f << "#!/bin/sh\na='" << answers() << "'\nc='" << dir_.path() << "/sessions'\n"
          << R"SH(n=$(cat "$c" 2>/dev/null || echo 0); echo $((n + 1)) > "$c"
ask() {
  echo "navigate $1 $2"
  while read -r line; do
    echo "$line" >> "$a"
    case "$line" in
      close) echo closed; exit 0 ;;
      "allow $1"|"cancel $1") return ;;
    esac
  done
  exit 0
}
echo ready
echo "open $1" >> "$a"
ask 1 "$1"
)SH";
        for (size_t n = 0; n < sessions.size(); ++n) {
            f << "if [ \"$n\" = " << n << " ]; then\n";
            int id = 2;
            for (const std::string& page : sessions[n]) {
                f << "  ask " << id++ << " '" << page << "'\n";
            }
            f << "fi\n";
        }
        f << R"SH(while read -r line; do echo "$line" >> "$a"; [ "$line" = close ] && break; done
echo closed
)SH";
        f.close();
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        ::setenv("TAPBAND_BROWSER", path.c_str(), 1);
    }
    std::string answers() const { return dir_.path() + "/answers.txt"; }
    std::vector<std::string> answerLines() const {
        std::ifstream in(answers());
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }

    // From music select: the song in the middle, play mode, one player,
    // easy; the game plays itself; the stories of the result screen are
    // dumped while they play; then home.
    static std::string firstClear() {
        return tap(MIDDLE_SONG) + "wait-dialog MusicDetailLayer 120\nframes 40\n" +
               tap(DETAIL_ONE_PLAYER) + tap(DETAIL_EASY) +
               "wait-scene GameScene 3000\n"
               "wait-dialog GameResultLayer 20000\n"
               "wait-dialog EventLayer 3000\n"
               "frames 5\n"
               "dump story.json\n"
               "frames 2400\n" +
               tap(RESULT_HOME) + "wait-scene MusicSelectScene 3000\nframes 90\n";
    }
};

TEST_F(StoryLoopJourneys, AFirstClearTellsTheDueStoriesAndItsPresentIsTheChosenPadSet) {
    tapband_test::DevServerProcess server;
    ASSERT_TRUE(server.ready());
    options_.extra.push_back("--autoplay");
    const ScriptRun r = run(server,
                            "wait-scene MusicSelectScene\nframes 90\n"
                            "dump before.json\n" +
                                firstClear() + "dump home.json\n" + OPEN_MENU + tap(MENU_PADS) +
                                "wait-dialog MusicSelectPanelAndBG 120\nframes 60\n"
                                "screenshot chooser.png\n"
                                "dump chooser.json\n" +
                                tap(CHANGE_PADS) + "frames 60\nscreenshot pads.png\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const picojson::value before = dump("before.json");
    const std::vector<int> wonBefore = ints(at(at(at(before, "unlockables"), "panel"), "unlocked"));
    const int pointerBefore = number(at(at(before, "story"), "pointer"));
    EXPECT_FALSE(at(at(before, "story"), "due").evaluate_as_boolean());

    // The result screen tells every due story in one layer.
    const picojson::value story = dump("story.json");
    EXPECT_EQ(count(at(story, "dialogs"), "EventLayer"), 1) << at(story, "dialogs").serialize();
    EXPECT_GT(number(at(at(story, "story"), "pointer")), pointerBefore);
    EXPECT_FALSE(at(at(story, "story"), "due").evaluate_as_boolean());

    // One new pad set, won and chosen; music select shows no story again.
    const picojson::value home = dump("home.json");
    EXPECT_EQ(count(at(home, "dialogs"), "EventLayer"), 0) << at(home, "dialogs").serialize();
    const picojson::value& panels = at(at(home, "unlockables"), "panel");
    std::vector<int> won;
    for (int id : ints(at(panels, "unlocked"))) {
        if (!contains(wonBefore, id)) {
            won.push_back(id);
        }
    }
    ASSERT_EQ(won.size(), 1u) << panels.serialize();
    EXPECT_EQ(number(at(panels, "selected")), won[0]);

    const picojson::value chooser = dump("chooser.json");
    EXPECT_EQ(count(at(chooser, "dialogs"), "MusicSelectPanelAndBG"), 1);
    EXPECT_EQ(number(at(at(at(chooser, "unlockables"), "panel"), "selected")), won[0]);
    EXPECT_EQ(number(at(at(chooser, "store"), "kUD_PANEL_ID")), won[0])
        << at(chooser, "store").serialize();
}

TEST_F(StoryLoopJourneys, AlbumGoalAndLockedPadSetAfterAFirstClear) {
    tapband_test::DevServerProcess server;
    ASSERT_TRUE(server.ready());
    options_.extra.push_back("--autoplay");
    const ScriptRun r =
        run(server, "wait-scene MusicSelectScene\nframes 90\n" + firstClear() +
                        // The album: an unseen scene does nothing, a seen one replays.
                        OPEN_MENU + tap(MENU_ALBUM) +
                        "wait-dialog MusicSelectMemoryLayer 120\nframes 60\n"
                        "screenshot album.png\n" +
                        tap(ALBUM_UNSEEN) + "frames 30\ndump unseen.json\n" + tap(ALBUM_SEEN) +
                        "wait-dialog EventLayer 120\nframes 60\nscreenshot replay.png\n"
                        "dump replay.json\n"
                        // The scene closes by itself; then Back closes the album.
                        "wait-no-dialog EventLayer 3000\nframes 30\nkey back\n"
                        "wait-no-dialog MusicSelectMemoryLayer 300\nframes 30\n" +
                        // The next goal opens the achievement list.
                        tap(NEXT_GOAL) +
                        "wait-dialog MusicSelectAchieveLayer 120\nframes 60\n"
                        "screenshot achievements.png\n"
                        "dump goal.json\n"
                        "key back\n"
                        "wait-no-dialog MusicSelectAchieveLayer 120\nframes 30\n" +
                        // A locked pad set tells how to win it.
                        OPEN_MENU + tap(MENU_PADS) +
                        "wait-dialog MusicSelectPanelAndBG 120\nframes 60\n" + tap(CHANGE_PADS) +
                        "frames 60\n" + tap(LOCKED_PAD_SET) +
                        "wait-dialog MusicSelectConfirmPresent 120\nframes 40\n"
                        "screenshot locked.png\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const picojson::value unseen = dump("unseen.json");
    EXPECT_EQ(count(at(unseen, "dialogs"), "EventLayer"), 0) << at(unseen, "dialogs").serialize();
    const picojson::value replay = dump("replay.json");
    EXPECT_EQ(count(at(replay, "dialogs"), "EventLayer"), 1);
    EXPECT_EQ(count(at(replay, "dialogs"), "MusicSelectMemoryLayer"), 1);
    // Replaying moves the story on by nothing.
    EXPECT_EQ(number(at(at(replay, "story"), "pointer")),
              number(at(at(unseen, "story"), "pointer")));

    const picojson::value goal = dump("goal.json");
    const picojson::value& next = at(at(goal, "story"), "next");
    EXPECT_EQ(number(at(next, "require")), 1) << next.serialize();  // bronze
    EXPECT_EQ(number(at(next, "remaining")), 1) << next.serialize();
}

TEST_F(StoryLoopJourneys, NoticesSetTheBadgeAndPagesCommandTheGameOnlyFromTheServers) {
    // The pages' commands are the subject here; the gate has its own journey.
    const std::string config = tapband_test::configWithGate(dir_.path(), false);
    ASSERT_FALSE(config.empty());
    tapband_test::DevServerProcess server({"--config", config});
    ASSERT_TRUE(server.ready());
    const std::string notice = server.infoUrl() + "notice.html";
    useFakeBrowser({
        {
            notice + "#badge=0",
            // Another host: neither a page nor a command.
            "http://foreign.example/page.html?music_id=103",
            notice + "?music_id=102",
        },
        {notice + "?panel_add_id=3"},
    });
    const std::string openNotices = std::string(OPEN_MENU) + tap(MENU_NEWS) +
                                    "wait-dialog WebViewCover 120\n"
                                    "wait-no-dialog WebViewCover 2000000\n";
    const ScriptRun r = run(server,
                            "wait-scene MusicSelectScene\nframes 90\n"
                            "dump start.json\n" +
                                openNotices + "frames 60000\ndump song.json\n" + openNotices +
                                "frames 20000\ndump pads.json\n");
    std::string browserSaw;
    for (const std::string& line : answerLines()) {
        browserSaw += line + "\n";
    }
    ASSERT_EQ(r.exitCode, 0) << r.err << "the browser saw:\n" << browserSaw;

    const picojson::value start = dump("start.json");
    EXPECT_EQ(number(at(at(start, "information"), "badge")), 1);
    EXPECT_EQ(count(at(start, "dialogs"), "AppLinkButtonLayer"), 1)
        << at(start, "dialogs").serialize();

    // The notice page loads; the badge and the foreign link are not loaded
    // and leave the browser open; the song closes it; the pad set too.
    const std::vector<std::string> expected = {
        "open " + notice, "allow 1",        "cancel 2", "cancel 3",
        "close",          "open " + notice, "allow 1",  "close",
    };
    EXPECT_EQ(answerLines(), expected);

    const picojson::value song = dump("song.json");
    EXPECT_EQ(number(at(at(song, "information"), "badge")), 0);
    const std::vector<int> myMusic = ints(at(song, "myMusic"));
    ASSERT_FALSE(myMusic.empty());
    EXPECT_EQ(myMusic.front(), 102);
    EXPECT_FALSE(contains(myMusic, 103));
    const std::string log = server.requestLog();
    EXPECT_EQ(log.find("music103_data"), std::string::npos);
    EXPECT_EQ(log.find("foreign"), std::string::npos);
    EXPECT_NE(log.find("music102_data"), std::string::npos);

    const picojson::value pads = dump("pads.json");
    const picojson::value& panels = at(at(pads, "unlockables"), "panel");
    EXPECT_TRUE(contains(ints(at(panels, "unlocked")), 3)) << panels.serialize();
    EXPECT_EQ(number(at(panels, "selected")), 3);
}

TEST_F(StoryLoopJourneys, WithTheGateOnAChildsTapsOpenNoPage) {
    // The local server's configuration with the parents' gate on.
    const std::string config = tapband_test::configWithGate(dir_.path(), true);
    ASSERT_FALSE(config.empty());
    tapband_test::DevServerProcess server({"--config", config});
    ASSERT_TRUE(server.ready());
    useFakeBrowser({{}});
    // Taps all over the gate, a short hold on its button, Back and more taps.
    std::string child;
    for (const char* p : {"192 341", "100 200", "300 500", "192 250", "192 150", "60 600"}) {
        child += tap(p) + "frames 10\n";
    }
    const ScriptRun r =
        run(server, "wait-scene MusicSelectScene\nframes 90\n" + std::string(OPEN_MENU) +
                        tap(MENU_NEWS) + "wait-dialog ParentsGateLayer 120\nframes 30\n" +
                        "screenshot gate.png\n" + child + "hold 192 341 60\nframes 30\n" + child +
                        "frames 300\n"
                        "expect-no-dialog WebViewCover\n"
                        "dump after.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(std::filesystem::exists(answers())) << "the browser was started";
    EXPECT_EQ(number(at(at(dump("after.json"), "information"), "badge")), 1);
}

}  // namespace story_loop_e2e
