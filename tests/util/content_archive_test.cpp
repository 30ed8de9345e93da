/*
 * Checks how zip archives of content are unpacked into a folder: which entry names are let in,
 * that a refused archive leaves the folder as it was, that a repeated install writes nothing, and
 * that failures are explained. The name checks work on strings alone. The install tests build a
 * zip in one scratch folder, unpack it into another, and compare the file names and contents found
 * there. GoogleTest makes a new fixture for each test, so no files carry over between tests, but
 * the steps inside the repeated-install test build on each other and must stay in order.
 */
#include "util/ContentArchive.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/engine/platform/test_files.h"
#include "tests/engine/platform/zip_builder.h"

namespace {

using tapband_test::ZipEntrySpec;
using util::ContentArchive;

TEST(ContentArchiveNames, OnlyPlainContentNamesAreInstallable) {
    for (const char* name :
         {"16.mp3", "9999T.mp3", "I1_C5.mp3", "I2_A+3.mp3", "I5_B-4.mp3", "I3T.mp3", "BGM3_8.mp3",
          "M16.plist", "M16.png", "I4.plist", "2_ground.png", "3_bird_left.plist",
          "panel_3_C_B.png", "panel_1_VGOOD.plist", "BGB_2.png", "BGF_7.png", "BG_Config_4.json"}) {
        // The name is streamed into the message because a failure inside the loop would otherwise
        // not tell which entry of the list it was.
        EXPECT_TRUE(ContentArchive::isInstallableName(name)) << name;
    }
    // The program's own files, paths, hidden and odd names.
    for (const char* name : {"UserDefault.txt",
                             "musics.db",
                             "musics.db-journal",
                             "musics.json",
                             "configs.json",
                             "music_score_16_1.score",
                             "score16.json",
                             "music16_score.json",
                             ".installed-music16_common.zip",
                             "UserDefault.txt.corrupt-1",
                             "16.mp3.tmp",
                             "../16.mp3",
                             "sub/16.mp3",
                             "sub\\16.mp3",
                             "/16.mp3",
                             "16.mp3/",
                             "",
                             ".16.mp3",
                             "16.MP3",
                             "16.mp3\n",
                             "1234567890.mp3",
                             "I1_H5.mp3",
                             "panel_1_X.png"}) {
        // Many of these are one step away from a good name, so the whole name has to match, case
        // included: 16.mp3 passes, while 16.MP3, 16.mp3.tmp and 16.mp3 with a trailing newline do
        // not.
        EXPECT_FALSE(ContentArchive::isInstallableName(name)) << name;
    }
    std::string why;
    EXPECT_TRUE(ContentArchive::checkNames({"16.mp3", "16T.mp3"}, why)) << why;
    // Each of these names is installable by itself; only the list as a whole is wrong. The message
    // has to give both the name and the reason.
    EXPECT_FALSE(ContentArchive::checkNames({"16.mp3", "16T.mp3", "16.mp3"}, why));
    EXPECT_NE(why.find("16.mp3"), std::string::npos) << why;
    EXPECT_NE(why.find("twice"), std::string::npos) << why;
    EXPECT_FALSE(ContentArchive::checkNames({"16.mp3", "UserDefault.txt"}, why));
    EXPECT_NE(why.find("UserDefault.txt"), std::string::npos) << why;
}

class ContentArchiveInstall : public ::testing::Test {
protected:
    // Writes a zip under the given name and returns its path. The name matters beyond the path, as
    // the install record left in the target folder is named after it. Calling this again with the
    // same name replaces the earlier zip.
    std::string archive(const std::string& name, const std::vector<ZipEntrySpec>& entries) {
        const std::string path = zips_.file(name);
        tapband_test::writeBytes(path, tapband_test::buildZip(entries));
        return path;
    }
    // The trailing slash is part of the folder argument that these tests hand to install.
    std::string dir() const { return out_.path() + "/"; }
    std::string read(const std::string& name) const {
        const std::vector<uint8_t> b = tapband_test::readBytes(out_.file(name));
        return std::string(b.begin(), b.end());
    }
    // Sorted because directory iteration has no set order, and two listings are compared with ==.
    // Hidden files and folders are listed too, so install records and leftover staged files show
    // up.
    std::vector<std::string> listing() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(out_.path())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Kept apart from out_ so that the zips themselves never appear in listing().
    tapband_test::ScratchDir zips_;
    tapband_test::ScratchDir out_;
};

TEST_F(ContentArchiveInstall, RefusedArchivesChangeNothing) {
    tapband_test::writeBytes(out_.file("UserDefault.txt"), {'k', 'e', 'p', 't'});
    tapband_test::writeBytes(out_.file("16.mp3"), {'o', 'l', 'd'});
    const std::vector<std::string> before = listing();
    // The first three archives start with a good entry and go wrong later, so an installer that
    // wrote entries as it met them would already have replaced 16.mp3 or added 16T.mp3 by the time
    // it refused.
    const std::vector<std::vector<ZipEntrySpec>> bad = {
        {{"16.mp3", "new"}, {"UserDefault.txt", "i kUD_SOUND_DEVICE_MARGIN_TIME nan"}},
        {{"16.mp3", "first"}, {"16T.mp3", "preview"}, {"16.mp3", "second"}},
        {{"16T.mp3", "preview"}, {"sub/16.mp3", "nested"}},
        {{"musics.db", "not a database"}},
    };
    for (const auto& entries : bad) {
        std::string error;
        EXPECT_FALSE(ContentArchive::install(archive("music16_common.zip", entries), dir(), error));
        EXPECT_FALSE(error.empty());
        // The listing holds names only: it catches added or removed files, but not an overwritten
        // one. The two reads below cover that.
        EXPECT_EQ(listing(), before) << error;
        EXPECT_EQ(read("UserDefault.txt"), "kept");
        EXPECT_EQ(read("16.mp3"), "old");
    }
}

TEST_F(ContentArchiveInstall, InstallsOncePerArchiveVersionWithOneSyncForAllEntries) {
    std::vector<ZipEntrySpec> entries;
    for (int octave = 1; octave <= 9; ++octave) {
        for (const char* note : {"C", "D", "E", "F", "G"}) {
            // Sizes differ by octave and the letter by note, so mixed-up entries show: I1_E3.mp3
            // is 103 times E, I1_C1.mp3 is 101 times C.
            entries.emplace_back(std::string("I1_") + note + std::to_string(octave) + ".mp3",
                                 std::string(100 + octave, note[0]), octave % 2 == 0);
        }
    }
    entries.emplace_back("I1T.mp3", "demo", false);
    entries.emplace_back("dir/", "", false);  // folder entries make no files
    const std::string path = archive("instrument1_common.zip", entries);
    std::string error;
    ContentArchive::S_REPORT report;
    ASSERT_TRUE(ContentArchive::install(path, dir(), error, &report)) << error;
    EXPECT_FALSE(report.alreadyInstalled);
    // Nine octaves of five notes make 45 files, and I1T.mp3 is the 46th. The folder entry is not
    // counted.
    EXPECT_EQ(report.filesWritten, 46);
    EXPECT_LE(report.syncs, 2);  // for 46 entries
    EXPECT_EQ(read("I1_E3.mp3"), std::string(103, 'E'));
    EXPECT_EQ(read("I1T.mp3"), "demo");
    // Besides the content, only the record of this archive may remain; a staged file would fail
    // here.
    for (const std::string& name : listing()) {
        EXPECT_TRUE(ContentArchive::isInstallableName(name) ||
                    name == std::string(ContentArchive::RECORD_PREFIX) + "instrument1_common.zip")
            << "left behind: " << name;
    }

    // Again: nothing is written.
    ASSERT_TRUE(ContentArchive::install(path, dir(), error, &report)) << error;
    // The same report object is passed each time, so install has to reset it: filesWritten must go
    // from 46 back to 0.
    EXPECT_TRUE(report.alreadyInstalled);
    EXPECT_EQ(report.filesWritten, 0);
    EXPECT_EQ(report.syncs, 0);

    // A file gone or changed in size, or a new archive version: installed again.
    std::filesystem::remove(out_.file("I1_C1.mp3"));
    ASSERT_TRUE(ContentArchive::install(path, dir(), error, &report)) << error;
    EXPECT_FALSE(report.alreadyInstalled);
    EXPECT_EQ(read("I1_C1.mp3"), std::string(101, 'C'));
    // Same zip name and entry names, but I1_C1.mp3 shrinks from 101 bytes to 10. The record's name
    // stays the same, so the new version cannot be told from the name.
    entries[0] = ZipEntrySpec("I1_C1.mp3", "a new take");
    ASSERT_TRUE(
        ContentArchive::install(archive("instrument1_common.zip", entries), dir(), error, &report))
        << error;
    EXPECT_FALSE(report.alreadyInstalled);
    EXPECT_EQ(read("I1_C1.mp3"), "a new take");
}

TEST_F(ContentArchiveInstall, AFailedWriteSaysWhy) {
    // A directory where a file must go.
    std::filesystem::create_directory(out_.file("16T.mp3"));
    std::string error;
    EXPECT_FALSE(ContentArchive::install(
        archive("music16_common.zip", {{"16.mp3", "song"}, {"16T.mp3", "preview"}}), dir(), error));
    EXPECT_NE(error.find("16T.mp3"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;
    // No staged file is left behind.
    for (const std::string& name : listing()) {
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        EXPECT_NE(name.rfind(".unpack-", 0), 0u) << name;
    }
    // A target folder that is missing.
    EXPECT_FALSE(ContentArchive::install(archive("music16_common.zip", {{"16.mp3", "song"}}),
                                         out_.file("missing/"), error));
    // Comparing with strerror keeps the check free of the system's own wording.
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
}

}  // namespace
