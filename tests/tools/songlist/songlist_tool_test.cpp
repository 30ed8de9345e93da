// The song-list checker as a publisher runs it.

#include <gtest/gtest.h>
#include <picojson.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "tests/engine/platform/test_files.h"

namespace {

const std::string kTool = TAPBAND_BINARY_DIR "/tools/songlist/tapband-songlist";
const std::string kList = TAPBAND_SOURCE_DIR "/tests/fixtures/songlists/small.json";

struct ToolRun {
    // The tool's own exit code, or -1 if it could not be started or was ended by a signal.
    int status;
    std::string out;
};

// The arguments go through the shell unquoted, so a path with a space in it would be split. With
// withErrors the tool's error stream is merged into out; without it the stream is dropped, so that
// out can be parsed as JSON.
ToolRun run(const std::string& args, bool withErrors = true) {
    ToolRun r{-1, {}};
    FILE* p = ::popen((kTool + " " + args + (withErrors ? " 2>&1" : " 2>/dev/null")).c_str(), "r");
    if (!p) {
        return r;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) {
        r.out.append(buf, n);
    }
    // pclose waits for the child and returns a wait status, not an exit code: an exit with 1
    // arrives as 256 on Linux, hence the macros. The loop above reads to the end first, so the
    // tool is never cut off while still writing.
    const int status = ::pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(SongListTool, PrintsTheCatalogueInTheParsersOrder) {
    const ToolRun r = run("check " + kList + " --class 0", false);
    ASSERT_EQ(r.status, 0) << r.out;
    picojson::value v;
    ASSERT_TRUE(picojson::parse(v, r.out).empty()) << r.out;
    // The three lists, in this order.
    EXPECT_LT(r.out.find("\"songs\""), r.out.find("\"genres\""));
    // Order is checked on the raw text because picojson keeps an object's members sorted by key,
    // so the parsed value no longer shows it.
    EXPECT_LT(r.out.find("\"genres\""), r.out.find("\"instruments\""));
    const auto& songs = v.get("songs").get<picojson::array>();
    ASSERT_EQ(songs.size(), 2u);
    EXPECT_EQ(songs[0].get("zip_url").get<std::string>(), "z1p");
    EXPECT_EQ(songs[0].get("genre").get<double>(), 5);
    EXPECT_TRUE(songs[0].get("is_new").get<bool>());
    EXPECT_EQ(songs[1].get("image_version").get<double>(), -1);
    EXPECT_EQ(songs[1].get("hi_score").serialize(), "[-1,-1,-1]");
    const auto& genres = v.get("genres").get<picojson::array>();
    ASSERT_EQ(genres.size(), 3u);
    EXPECT_EQ(genres[0].get("id").get<double>(), 7);
    EXPECT_EQ(genres[1].get("music_ids").serialize(), "[2,1]");
    EXPECT_EQ(v.get("instruments").get(0).get("data_url").get<std::string>(), "r1p");
    // Another class picks its own archive keys.
    EXPECT_NE(run("check " + kList + " --class 2", false).out.find("\"zip_url\":\"z1\""),
              std::string::npos);
}

TEST(SongListTool, SaysWhyAListFailsAndExitsWithOne) {
    tapband_test::ScratchDir dir;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it.
    std::ofstream(dir.file("twice.json"))
        << R"({"musics":[],"genres":[{"id":1,"name":"a","sort":0,"resource_img@2x":"x"},)"
           R"({"id":1,"name":"b","sort":1,"resource_img@2x":"y"}],"shelf":{"1":[]},"instrument":[]})";
    ToolRun r = run("check " + dir.file("twice.json"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("genre id 1 is listed twice"), std::string::npos) << r.out;
    r = run("check " + dir.file("missing.json"));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot read"), std::string::npos) << r.out;
    // Exit code 2 is for a bad command line, 1 for a list that fails. The list here passes in the
    // test above, so only the class or the command word can be at fault.
    EXPECT_EQ(run("check " + kList + " --class 3").status, 2);
    EXPECT_EQ(run("lint " + kList).status, 2);
}

}  // namespace
