// A child's journeys through music select on the real binary, under scripts,
// against the local content server: the launch into music select and the
// exit question on Back, playing a song and coming home to its
// medals, downloading a song from the server and playing it, the limit of
// three downloads at once, the delete offer of a long press on a downloaded
// song (and never on a packaged one), and a download whose server stops answering.
//
// The Nursery Rhymes page holds two packaged songs and four from the server;
// its column reads 16, 101, 103, 104, 102, 53 from the top and loops, with 16
// in the middle when the page is first shown: 53 is the next song above it,
// 102 the second above, 104 above 102, 103 above 104 and 101 above 103.
//
// Places are design points of the 384 x 683 page (origin bottom left): the
// song window in the middle of the scroll is at (192, 393.5) and its
// neighbours 77.5 points apart; a tapped window is scrolled there before
// anything opens.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"
#include "tests/support/dev_server_process.h"
#include "tests/support/headless_script_run.h"
#include "tests/support/journey_fixture.h"

namespace {

using tapband_test::ScriptOptions;
using tapband_test::ScriptRun;

// The places a script taps.
constexpr const char* MIDDLE_SONG = "192 393";
constexpr const char* NEXT_SONG_ABOVE = "192 471";
constexpr const char* SECOND_SONG_ABOVE = "192 548";
constexpr const char* LEFT_ARROW = "24 393";
constexpr const char* RIGHT_ARROW = "360 393";
// A cloud question grows out of the window and rests near the bottom of the
// page, its yes at the left (its no is 70 points right).
constexpr const char* QUESTION_YES = "157 65";
// On the song detail's play-mode page: one player, easy.
constexpr const char* DETAIL_ONE_PLAYER = "112 256";
constexpr const char* DETAIL_EASY = "82 171";
// The server's songs take their pictures from the server, and a window takes
// a tap only once its picture is there: the fast headless clock runs this
// many frames while they arrive.
const std::string PICTURES_ARRIVE = "frames 30000\n";
// On the result screen once its buttons are up: home.
constexpr const char* RESULT_HOME = "281 80";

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

std::set<std::string> keys(const picojson::value& v) {
    std::set<std::string> out;
    if (v.is<picojson::object>()) {
        for (const auto& [k, value] : v.get<picojson::object>()) {
            out.insert(k);
        }
    }
    return out;
}

std::set<int> ids(const picojson::value& array) {
    std::set<int> out;
    if (array.is<picojson::array>()) {
        for (const picojson::value& v : array.get<picojson::array>()) {
            if (v.is<double>()) {
                out.insert(static_cast<int>(v.get<double>()));
            }
        }
    }
    return out;
}

// The song data installed in a dump, by id.
std::set<std::string> installedSongs(const picojson::value& dump) {
    return keys(at(at(dump, "installed"), "music_data"));
}

class MusicSelectJourneys : public tapband_test::JourneyTest {
protected:
    static std::string tap(const char* where) { return std::string("tap ") + where + "\n"; }

    // From music select: the song in the middle opens, play mode, one
    // player, easy, the game plays itself to the result, home.
    static std::string playMiddleSongAndGoHome() {
        return tap(MIDDLE_SONG) + "wait-dialog MusicDetailLayer 120\nframes 40\n" +
               tap(DETAIL_ONE_PLAYER) + tap(DETAIL_EASY) +
               "wait-scene GameScene 3000\n"
               "wait-dialog GameResultLayer 20000\n"
               "frames 2400\n" +
               tap(RESULT_HOME) + "wait-scene MusicSelectScene 3000\nframes 90\n";
    }
};

TEST_F(MusicSelectJourneys, LaunchOpensMusicSelectWithThePackagedSongsAndBackAsksToLeave) {
    tapband_test::DevServerProcess server;
    ASSERT_TRUE(server.ready());
    options_.extra.push_back("--no-gl");
    const ScriptRun r = run(server,
                            "wait-scene MusicSelectScene\n"
                            "frames 90\n"
                            "dump select.json\n"
                            "key back\n"
                            "wait-dialog ConfirmExit 60\n"
                            "dump exit.json\n"
                            "frames 60\n"
                            "key back\n"
                            "wait-no-dialog ConfirmExit 60\n"
                            "expect-scene MusicSelectScene\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const picojson::value select = dump("select.json");
    EXPECT_EQ(at(select, "scene").to_str(), "MusicSelectScene");
    // Nothing pops up; only the local server's recommended app shows its button.
    EXPECT_EQ(at(select, "dialogs").serialize(), R"(["AppLinkButtonLayer"])");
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

TEST_F(MusicSelectJourneys, APlayedSongComesHomeWithItsMedals) {
    tapband_test::DevServerProcess server;
    ASSERT_TRUE(server.ready());
    options_.extra.push_back("--autoplay");
    const ScriptRun r = run(server,
                            "wait-scene MusicSelectScene\nframes 90\n"
                            "dump before.json\n" +
                                playMiddleSongAndGoHome() +
                                "screenshot home.png\n"
                                "dump home.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(keys(at(dump("before.json"), "results")).empty());
    // A perfect easy play of one song, and music select shows it again.
    const picojson::value home = dump("home.json");
    EXPECT_EQ(at(home, "scene").to_str(), "MusicSelectScene");
    const std::set<std::string> played = keys(at(home, "results"));
    ASSERT_EQ(played.size(), 1u) << at(home, "results").serialize();
    const picojson::value& easy = at(at(at(home, "results"), *played.begin()), "easy");
    EXPECT_EQ(at(easy, "playResult").get<double>(), 4) << easy.serialize();
    // The song went to the front of my music.
    ASSERT_TRUE(at(home, "myMusic").is<picojson::array>());
    ASSERT_FALSE(at(home, "myMusic").get<picojson::array>().empty());
    EXPECT_EQ(std::to_string(static_cast<int>(
                  at(home, "myMusic").get<picojson::array>().front().get<double>())),
              *played.begin());
}

TEST_F(MusicSelectJourneys, AServerSongDownloadsPlaysAndALongPressOffersItsDelete) {
    tapband_test::DevServerProcess server;
    ASSERT_TRUE(server.ready());
    options_.extra.push_back("--autoplay");
    const ScriptRun r =
        run(server,
            "wait-scene MusicSelectScene\nframes 90\n"
            // A packaged song in my music: a long press offers nothing.
            "hold " +
                std::string(MIDDLE_SONG) +
                " 80\nframes 30\n"
                "expect-no-dialog ConfirmDelete\n"
                "dump before.json\n" +
                tap(RIGHT_ARROW) + PICTURES_ARRIVE + tap(SECOND_SONG_ABOVE) +
                "wait-dialog ConfirmDownloadView 120\nframes 40\n" + tap(QUESTION_YES) +
                "wait-no-dialog ConfirmDownloadView 60\n"
                "frames 5\n"
                "screenshot progress.png\n"
                "frames 60000\n"
                "dump downloaded.json\n" +
                // Played from its page, it comes home to the front of my music:
                // the window in the middle of the my-music page, one page left.
                playMiddleSongAndGoHome() + "dump played.json\n" + tap(LEFT_ARROW) +
                "frames 60\nhold " + MIDDLE_SONG +
                " 80\n"
                "wait-dialog ConfirmDelete 120\nframes 40\n"
                // Back takes the offer back; the song stays.
                "key back\n"
                "wait-no-dialog ConfirmDelete 60\nframes 30\n"
                "dump kept.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const picojson::value before = dump("before.json");
    const picojson::value downloaded = dump("downloaded.json");
    std::set<std::string> added;
    for (const std::string& id : installedSongs(downloaded)) {
        if (!installedSongs(before).count(id)) {
            added.insert(id);
        }
    }
    ASSERT_EQ(added.size(), 1u) << at(downloaded, "installed").serialize();
    const std::string song = *added.begin();
    const int songId = std::stoi(song);
    EXPECT_EQ(song, "102");
    EXPECT_TRUE(ids(at(downloaded, "myMusic")).count(songId));

    const picojson::value played = dump("played.json");
    EXPECT_TRUE(at(at(played, "results"), song).is<picojson::object>())
        << at(played, "results").serialize();

    const picojson::value kept = dump("kept.json");
    EXPECT_TRUE(installedSongs(kept).count(song)) << at(kept, "installed").serialize();
    EXPECT_TRUE(ids(at(kept, "myMusic")).count(songId));
}

TEST_F(MusicSelectJourneys, AFourthDownloadWhileThreeRunIsRefused) {
    // The songs' archives never come, so their downloads keep running.
    std::vector<std::string> modes;
    for (int id : {101, 102, 103, 104}) {
        modes.push_back("--mode");
        modes.push_back("/zips/iPhone/music" + std::to_string(id) + "_data.zip=stall");
    }
    tapband_test::DevServerProcess server(modes);
    ASSERT_TRUE(server.ready());
    auto download = [](const char* where) {
        return tap(where) + "wait-dialog ConfirmDownloadView 120\nframes 40\n" + tap(QUESTION_YES) +
               "wait-no-dialog ConfirmDownloadView 60\nframes 10\n";
    };
    // 102, then 104 above it, then 103 above that: three downloads.
    const ScriptRun r = run(server, "wait-scene MusicSelectScene\nframes 90\n" + tap(RIGHT_ARROW) +
                                        PICTURES_ARRIVE + download(SECOND_SONG_ABOVE) +
                                        download(NEXT_SONG_ABOVE) + download(NEXT_SONG_ABOVE) +
                                        // 101, above 103: refused.
                                        tap(NEXT_SONG_ABOVE) +
                                        "wait-dialog InformationTooManyDownload 120\n"
                                        "expect-no-dialog ConfirmDownloadView\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(MusicSelectJourneys, AServerThatStopsAnsweringSaysSoAndInstallsNothing) {
    // The song's chart arrives, but its archive is sent on to a port where
    // nothing answers any more, as when the server goes away mid-download.
    tapband_test::DevServerProcess server(
        {"--mode", "/zips/iPhone/music102_data.zip=redirect-to:http://127.0.0.1:1/gone.zip"});
    ASSERT_TRUE(server.ready());
    const ScriptRun r =
        run(server,
            "wait-scene MusicSelectScene\nframes 90\n"
            "dump before.json\n" +
                tap(RIGHT_ARROW) + PICTURES_ARRIVE + tap(SECOND_SONG_ABOVE) +
                "wait-dialog ConfirmDownloadView 120\nframes 40\n" + tap(QUESTION_YES) +
                "wait-dialog InformationDisconnect 100000\n"
                "frames 30\n"
                "dump after.json\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(installedSongs(dump("after.json")), installedSongs(dump("before.json")));
    EXPECT_FALSE(somethingStaged());
    for (const auto& e : std::filesystem::directory_iterator(dir_.path() + "/writable")) {
        EXPECT_EQ(e.path().filename().string().find("music102"), std::string::npos)
            << e.path() << " is left";
    }
}

}  // namespace
