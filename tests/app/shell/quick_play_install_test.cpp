// Quick play's install of a packaged archive never replaces the program's own
// files and refuses an archive that names a file twice.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/shell/GameSceneQuickPlay.h"
#include "engine/platform/file_utils.h"
#include "tests/engine/platform/test_files.h"
#include "tests/engine/platform/zip_builder.h"

namespace {

using tapband_test::ZipEntrySpec;

// Packs zip archives into a scratch package, has GameSceneQuickPlay install them and judges the
// outcome by what lands in a scratch writable directory. SetUp points the FileUtils singleton at
// both directories, so an archive written under musics can be named without its folder. Keeping
// the two sides apart means that a file found on the writable side was put there by the test
// itself or by an install.
class QuickPlayInstall : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(package_.file("musics"));
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setPackageRoot(package_.path());
        files->setWritablePath(writable_.path() + "/");
        files->setSearchPaths({writable_.path() + "/", "musics"});
        // FileUtils is shared by the whole process, so lookups cached under earlier paths must go
        // once the new ones are set.
        files->purgeCachedEntries();
    }
    void pack(const std::string& name, const std::vector<ZipEntrySpec>& entries) {
        tapband_test::writeBytes(package_.file("musics/" + name), tapband_test::buildZip(entries));
    }
    std::string installed(const std::string& name) const {
        const std::vector<uint8_t> b = tapband_test::readBytes(writable_.file(name));
        return std::string(b.begin(), b.end());
    }

    tapband_test::ScratchDir package_;
    tapband_test::ScratchDir writable_;
};

TEST_F(QuickPlayInstall, ArchivesNamingTheProgramsFilesOrANameTwiceAreRefused) {
    tapband_test::writeBytes(writable_.file("UserDefault.txt"), {'m', 'i', 'n', 'e'});
    pack("music77_common.zip", {{"77.mp3", "song"}, {"UserDefault.txt", "taken over"}});
    EXPECT_FALSE(game::GameSceneQuickPlay::installArchive("music77_common.zip"));
    pack("music78_common.zip", {{"78.mp3", "song"}, {"musics.db", "not a database"}});
    EXPECT_FALSE(game::GameSceneQuickPlay::installArchive("music78_common.zip"));
    // The repeated name is not adjacent to its first use, so comparing neighbouring entries would
    // not find it.
    pack("music79_common.zip", {{"79.mp3", "first"}, {"79T.mp3", "preview"}, {"79.mp3", "later"}});
    EXPECT_FALSE(game::GameSceneQuickPlay::installArchive("music79_common.zip"));

    EXPECT_EQ(installed("UserDefault.txt"), "mine");
    EXPECT_FALSE(std::filesystem::exists(writable_.file("musics.db")));
    // A refusal covers the whole archive: 77.mp3 comes before the offending entry, yet it must not
    // be left behind either.
    for (const char* name : {"77.mp3", "78.mp3", "79.mp3", "79T.mp3"}) {
        EXPECT_FALSE(std::filesystem::exists(writable_.file(name))) << name;
    }

    // The accepted archive shows that the refusals above do not come from the paths or the
    // packing.
    pack("music80_common.zip", {{"80.mp3", "song"}, {"80T.mp3", "preview"}});
    EXPECT_TRUE(game::GameSceneQuickPlay::installArchive("music80_common.zip"));
    EXPECT_EQ(installed("80.mp3"), "song");
}

}  // namespace
