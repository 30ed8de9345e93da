// Writing files safely: what a planted name or a shared folder must not do.

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <string>

#include "engine/platform/file_utils.h"
#include "tests/engine/platform/test_files.h"

using engine::FileUtils;

namespace {

namespace fs = std::filesystem;

std::string contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Sets or clears an environment variable for one scope.
class EnvOverride {
public:
    EnvOverride(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~EnvOverride() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

}  // namespace

// The temp file used to be "<name>.tmp", opened with O_TRUNC and following
// links: a link planted there made the program overwrite what it pointed to,
// and a stale file there was truncated.
TEST(FileUtilsWrite, NeverWritesThroughOrOverAPlantedName) {
    tapband_test::ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    put(dir.file("victim"), "keep");
    put(dir.file("stale.tmp"), "someone else's");
    struct Case {
        const char* target;
        const char* planted;
    };
    const Case cases[] = {{"linked.txt", "link"}, {"stale", "file"}};
    ASSERT_EQ(::symlink(dir.file("victim").c_str(), dir.file("linked.txt.tmp").c_str()), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        const std::string target = dir.file(c.target);
        ASSERT_TRUE(FileUtils::writeFileAtomically(target, "new", 3));
        EXPECT_EQ(contents(target), "new");
    }
    EXPECT_EQ(contents(dir.file("victim")), "keep");
    EXPECT_EQ(contents(dir.file("stale.tmp")), "someone else's");
    EXPECT_TRUE(fs::is_symlink(dir.file("linked.txt.tmp")));
    // Nothing is left behind but what was there and what was written.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
        names.insert(e.path().filename().string());
    }
    EXPECT_EQ(names, (std::set<std::string>{"victim", "stale.tmp", "linked.txt.tmp", "linked.txt",
                                            "stale"}));
}

// With no HOME the folder used to be /tmp/tapband, shared by every user.
TEST(FileUtilsWrite, DefaultWritableFolderIsPrivateAndNeverShared) {
    tapband_test::ScratchDir dir;
    FileUtils* fu = FileUtils::getInstance();
    {
        EnvOverride xdg("XDG_DATA_HOME", (dir.path() + "/data").c_str());
        fu->setWritablePath("");
        EXPECT_EQ(fu->getWritablePath(), dir.path() + "/data/tapband/");
        struct stat st;
        ASSERT_EQ(::stat((dir.path() + "/data/tapband").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    {
        EnvOverride xdg("XDG_DATA_HOME", nullptr);
        EnvOverride home("HOME", nullptr);
        const std::string chosen = FileUtils::defaultWritablePath();
        EXPECT_NE(chosen.rfind("/tmp", 0), 0u) << chosen;
        const struct passwd* pw = ::getpwuid(::getuid());
        const std::string expected = pw && pw->pw_dir && pw->pw_dir[0] == '/'
                                         ? std::string(pw->pw_dir) + "/.local/share/tapband/"
                                         : std::string();
        EXPECT_EQ(chosen, expected);
    }
    {
        // A relative HOME would put the player's files wherever the program starts.
        EnvOverride xdg("XDG_DATA_HOME", "relative");
        EnvOverride home("HOME", "also/relative");
        EXPECT_EQ(FileUtils::defaultWritablePath().find("relative"), std::string::npos);
    }
    const char* env = std::getenv("TAPBAND_WRITABLE_PATH");
    fu->setWritablePath(env ? env : "");
}
