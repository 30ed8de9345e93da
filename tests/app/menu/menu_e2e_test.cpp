// The page-corner menu of music select on the real binary, under scripts,
// against the local server: the corner dragged open, each button doing its
// job, and the medal panel counting what a played song won.
//
// Places are design points of the 384 x 683 page (origin bottom left). The
// corner is the 50-point square at the top right. With its six buttons
// (album, chooser, notices, how to play, timing setting, parents' page: the
// local server names a notice page) the oval puts them at (192, 543),
// (78, 473), (78, 328), (192, 255), (306, 328) and (306, 473).

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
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

// Named, not anonymous: the test folders build as one unit each.
namespace menu_journeys {

using tapband_test::at;
using tapband_test::hasString;
using tapband_test::ScriptOptions;
using tapband_test::ScriptRun;

// Down on the corner and past 100 points towards the middle: it opens while
// the finger is still down; then the buttons fly out and the panel rises.
const std::string OPEN_MENU =
    "drag 372 672 232 562 20\n"
    "wait-dialog MenuLayer 60\n"
    "frames 120\n";
const std::string HOW_TO_PLAY = "tap 192 255\n";
const std::string TIMING_SETTING = "tap 306 328\n";
const std::string PARENTS_PAGE = "tap 306 473\n";

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

bool readPng(const std::string& path, Picture* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    out->width = static_cast<int>(image.width);
    out->height = static_cast<int>(image.height);
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    return true;
}

// Pixels that differ inside a box given in design points (origin bottom
// left) of two screenshots of the 1x page.
int differingPixels(const Picture& a, const Picture& b, int left, int bottom, int right, int top) {
    int count = 0;
    for (int y = bottom; y < top; ++y) {
        const int row = a.height - 1 - y;
        for (int x = left; x < right; ++x) {
            const size_t i = (static_cast<size_t>(row) * a.width + x) * 4;
            for (int c = 0; c < 3; ++c) {
                if (a.rgba[i + c] != b.rgba[i + c]) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}

using MenuJourneys = tapband_test::JourneyTest;

TEST_F(MenuJourneys, EachButtonOfTheOpenMenuDoesItsJob) {
    tapband_test::DevServerProcess server(
        {"--config", tapband_test::configWithGate(dir_.path(), true)});
    ASSERT_TRUE(server.ready());
    options_.extra.push_back("--no-gl");
    const ScriptRun r = run(server,
                            "wait-scene MusicSelectScene\nframes 90\n"
                            // A short drag snaps back and leaves the menu closed.
                            "drag 372 672 332 632 10\nframes 30\n"
                            "expect-no-dialog MenuLayer\n" +
                                OPEN_MENU + "dump open.json\n" +
                                // How to play: its window, the menu folding away; Back closes it.
                                HOW_TO_PLAY +
                                "wait-dialog MusicSelectHowtoWindow 120\n"
                                "wait-no-dialog MenuLayer 120\n"
                                "key back\n"
                                "wait-no-dialog MusicSelectHowtoWindow 120\nframes 30\n" +
                                // The parents' page: a grown-up's question comes first.
                                OPEN_MENU + PARENTS_PAGE +
                                "wait-dialog ParentsGateLayer 120\n"
                                "dump gate.json\n"
                                // Its close box, at the top right of its panel.
                                "tap 324 523\n"
                                "wait-no-dialog ParentsGateLayer 120\n"
                                "wait-no-dialog MenuLayer 120\nframes 30\n"
                                // Back with the menu open closes it; Back again asks to leave.
                                + OPEN_MENU +
                                "key back\n"
                                "wait-no-dialog MenuLayer 120\n"
                                "key back\n"
                                "wait-dialog ConfirmExit 60\nframes 60\n"
                                "key back\n"
                                "wait-no-dialog ConfirmExit 60\nframes 30\n" +
                                // The timing setting starts its game behind the curtain.
                                OPEN_MENU + TIMING_SETTING +
                                "wait-scene GameScene 3000\n"
                                "dump setting.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(hasString(at(dump("open.json"), "dialogs"), "MenuLayer"));
    EXPECT_FALSE(hasString(at(dump("gate.json"), "dialogs"), "MusicSelectHowtoWindow"));
    // The game is the play mode's timing-setting song, announced as a play.
    const std::string log = server.requestLog();
    std::istringstream lines(log);
    bool announced = false;
    for (std::string line; std::getline(lines, line);) {
        announced = announced || (line.find("/api/log/play") != std::string::npos &&
                                  line.find("content_id=52&") != std::string::npos);
    }
    EXPECT_TRUE(announced) << log;
}

TEST_F(MenuJourneys, TheMedalPanelCountsWhatAPlayedSongWon) {
    tapband_test::DevServerProcess server;
    ASSERT_TRUE(server.ready());
    options_.extra.push_back("--autoplay");
    const ScriptRun r = run(server, "wait-scene MusicSelectScene\nframes 90\n" + OPEN_MENU +
                                        "screenshot none.png\n"
                                        "key back\n"
                                        "wait-no-dialog MenuLayer 120\nframes 30\n"
                                        // A perfect easy play in the play mode.
                                        "tap 192 393\nwait-dialog MusicDetailLayer 120\nframes 40\n"
                                        "tap 112 256\ntap 82 171\n"
                                        "wait-scene GameScene 3000\n"
                                        "wait-dialog GameResultLayer 20000\n"
                                        "frames 2400\n"
                                        "tap 281 80\n"
                                        "wait-scene MusicSelectScene 3000\nframes 90\n"
                                        "dump home.json\n" +
                                        OPEN_MENU + "screenshot won.png\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const picojson::value home = dump("home.json");
    ASSERT_EQ(tapband_test::keysOf(at(home, "results")).size(), 1u)
        << at(home, "results").serialize();

    Picture none;
    Picture won;
    ASSERT_TRUE(readPng(dir_.file("none.png"), &none));
    ASSERT_TRUE(readPng(dir_.file("won.png"), &won));
    ASSERT_EQ(none.width, 384);
    ASSERT_EQ(won.width, none.width);
    ASSERT_EQ(won.height, none.height);
    // The panel rests with its top at 95 points, 300 wide around the middle;
    // each medal's count sits under it at the foot of the page, medal k at
    // 42 + 60 k. The jumping characters behind the panel stay out of these
    // boxes.
    struct Medal {
        const char* name;
        int centre;
        bool counted;  // a perfect play-mode result counts gold, silver, bronze
    };
    for (const Medal& m : {Medal{"gold", 102, true}, Medal{"silver", 162, true},
                           Medal{"bronze", 222, true}, Medal{"rainbow", 282, false}}) {
        SCOPED_TRACE(m.name);
        const int changed = differingPixels(none, won, m.centre - 20, 2, m.centre + 20, 30);
        if (m.counted) {
            EXPECT_GT(changed, 0);
        } else {
            EXPECT_EQ(changed, 0);
        }
    }
}

}  // namespace menu_journeys
