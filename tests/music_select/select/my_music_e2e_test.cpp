// Downloaded songs leaving again on the real binary, under scripts, against
// the local content server: a long press on a downloaded song in my music
// and a tap on the delete button of its wobbling copy take its files and
// its record away (a packaged song never offers this), and a download whose
// connection breaks half-way says so and leaves nothing behind.
//
// The Nursery Rhymes page (one right of my music) holds two packaged songs
// and four from the server; 102 is the second window above the middle one
// when the page is first shown. Places are design points of the 384 x 683
// page (origin bottom left); the middle song window is at (192, 393.5),
// 300 x 70 points, and a tapped window is scrolled there first.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/headless_script_run.h"
#include "tests/support/journey_dump.h"
#include "tests/support/journey_fixture.h"

// Named, not anonymous: the test folders build as one unit each.
namespace my_music_journeys {

namespace fs = std::filesystem;
using tapband_test::at;
using tapband_test::idsOf;
using tapband_test::keysOf;
using tapband_test::ScriptOptions;
using tapband_test::ScriptRun;

const std::string MIDDLE_SONG = "192 393";
const std::string SECOND_SONG_ABOVE = "192 548";
const std::string LEFT_ARROW = "24 393";
const std::string RIGHT_ARROW = "360 393";
// The cloud question's yes, near the bottom of the page.
const std::string QUESTION_YES = "157 65";
// The delete button sits on the top right corner of the wobbling copy of the
// middle window.
const std::string DELETE_BUTTON = "338 425";
// The server's song windows take a tap once their pictures are there.
const std::string PICTURES_ARRIVE = "frames 30000\n";

std::string tap(const std::string& where) {
    return "tap " + where + "\n";
}

// From music select: the server-only song 102 is confirmed for download.
std::string startDownloadOf102() {
    return tap(RIGHT_ARROW) + PICTURES_ARRIVE + tap(SECOND_SONG_ABOVE) +
           "wait-dialog ConfirmDownloadView 120\nframes 40\n" + tap(QUESTION_YES) +
           "wait-no-dialog ConfirmDownloadView 60\n";
}

// The middle song opens, one player, easy, it plays itself, home.
std::string playMiddleSongAndGoHome() {
    return tap(MIDDLE_SONG) +
           "wait-dialog MusicDetailLayer 120\nframes 40\n"
           "tap 112 256\ntap 82 171\n"
           "wait-scene GameScene 3000\n"
           "wait-dialog GameResultLayer 20000\n"
           "frames 2400\n"
           "tap 281 80\n"
           "wait-scene MusicSelectScene 3000\nframes 90\n";
}

class MyMusicJourneys : public tapband_test::JourneyTest {
protected:
    // The files of song 102's data anywhere in the writable folder (staging
    // included): its archive, its music, its chart and the compiled charts.
    std::vector<std::string> dataFilesOf102() const {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(writable(), ec);
             it != fs::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.rfind("music102", 0) == 0 || name.rfind("music_score_102_", 0) == 0 ||
                name == "102.mp3" || name == "102T.mp3") {
                out.push_back(it->path().string());
            }
        }
        return out;
    }
};

TEST_F(MyMusicJourneys, ADownloadedSongIsDeletedFromItsWobblingCopyAndAPackagedOneNeverOffersIt) {
    tapband_test::DevServerProcess server;
    ASSERT_TRUE(server.ready());
    options_.extra.push_back("--autoplay");
    const ScriptRun r = run(server,
                            "wait-scene MusicSelectScene\nframes 90\n"
                            // A packaged song in my music: a long press offers nothing.
                            "hold " +
                                MIDDLE_SONG +
                                " 80\nframes 30\n"
                                "expect-no-dialog ConfirmDelete\n" +
                                startDownloadOf102() +
                                "frames 60000\n"
                                "dump downloaded.json\n" +
                                // A game played first: the play screen's sheets come and go before
                                // the delete button is looked for.
                                playMiddleSongAndGoHome() +
                                // Home again, 102 is at the front of my music: the middle window
                                // of the page one left.
                                tap(LEFT_ARROW) + "frames 60\nhold " + MIDDLE_SONG +
                                " 80\n"
                                "wait-dialog ConfirmDelete 120\nframes 40\n"
                                "screenshot wobbling.png\n" +
                                tap(DELETE_BUTTON) +
                                "wait-no-dialog ConfirmDelete 120\nframes 60\n"
                                "dump deleted.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;

    const picojson::value downloaded = dump("downloaded.json");
    ASSERT_TRUE(keysOf(at(at(downloaded, "installed"), "music_data")).count("102"))
        << at(downloaded, "installed").serialize();
    ASSERT_TRUE(idsOf(at(downloaded, "myMusic")).count(102));

    const picojson::value deleted = dump("deleted.json");
    EXPECT_FALSE(keysOf(at(at(deleted, "installed"), "music_data")).count("102"))
        << at(deleted, "installed").serialize();
    EXPECT_FALSE(idsOf(at(deleted, "myMusic")).count(102)) << at(deleted, "myMusic").serialize();
    // The packaged songs stay where they were.
    EXPECT_TRUE(keysOf(at(at(deleted, "installed"), "music_data")).count("16"));
    EXPECT_EQ(dataFilesOf102(), std::vector<std::string>{});
}

TEST_F(MyMusicJourneys, AConnectionBrokenHalfWayThroughTheArchiveSaysSoAndInstallsNothing) {
    // Half the song's archive goes out, then the server drops the connection.
    tapband_test::DevServerProcess server({"--mode", "/zips/iPhone/music102_data.zip=cut"});
    ASSERT_TRUE(server.ready());
    const ScriptRun r = run(server,
                            "wait-scene MusicSelectScene\nframes 90\n"
                            "dump before.json\n" +
                                startDownloadOf102() +
                                "wait-dialog InformationDisconnect 100000\n"
                                "frames 30\n"
                                "dump after.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(server.requestLog().find("music102_data.zip"), std::string::npos)
        << server.requestLog();
    const picojson::value before = dump("before.json");
    const picojson::value after = dump("after.json");
    // The pictures and the sample preview came meanwhile; no song data did.
    EXPECT_EQ(at(at(after, "installed"), "music_data").serialize(),
              at(at(before, "installed"), "music_data").serialize());
    EXPECT_FALSE(somethingStaged());
    EXPECT_EQ(dataFilesOf102(), std::vector<std::string>{});
}

}  // namespace my_music_journeys
