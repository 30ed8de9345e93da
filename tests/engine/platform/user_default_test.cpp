#include "engine/platform/user_default.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/engine/platform/test_files.h"

namespace {

using engine::UserDefault;
using tapband_test::ScratchDir;

class UserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = dir_.file("UserDefault.txt");
        ud()->setFilePath(path_);
        engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override { engine::setLogSink(nullptr); }
    static UserDefault* ud() { return UserDefault::getInstance(); }
    // Forgets the values in memory and reads the file again, like a restart.
    void reload() { ud()->setFilePath(path_); }

    ScratchDir dir_;
    std::string path_;
    std::vector<std::string> logs_;
};

TEST_F(UserDefaultTest, TypedValuesSurviveARestart) {
    const std::string awkward = "two words\nline=\"x\" 100% <tag> &amp; \xE3\x81\x82 \t end";
    EXPECT_FALSE(ud()->isFileExist());
    ud()->setBoolForKey("kUD_OPENNING_END", true);
    ud()->setIntegerForKey("kUD_GAME_TYPE", -2147483647 - 1);
    ud()->setFloatForKey("kUD_SOUND_DEVICE_MARGIN_TIME", 0.1f);
    ud()->setDoubleForKey("kUD_START_TIME", 1766462400.123456789);
    ud()->setStringForKey("kUD_ACCOUNT_ID", awkward);
    ud()->setStringForKey("key with spaces %41\n", "");
    ASSERT_TRUE(ud()->flush());
    EXPECT_TRUE(ud()->isFileExist());

    reload();
    EXPECT_TRUE(ud()->getBoolForKey("kUD_OPENNING_END", false));
    EXPECT_EQ(ud()->getIntegerForKey("kUD_GAME_TYPE", 7), -2147483647 - 1);
    EXPECT_EQ(ud()->getFloatForKey("kUD_SOUND_DEVICE_MARGIN_TIME", 9.f), 0.1f);
    EXPECT_EQ(ud()->getDoubleForKey("kUD_START_TIME", 0), 1766462400.123456789);
    EXPECT_EQ(ud()->getStringForKey("kUD_ACCOUNT_ID", "none"), awkward);
    EXPECT_TRUE(ud()->hasKey("key with spaces %41\n"));
    EXPECT_EQ(ud()->getStringForKey("key with spaces %41\n", "none"), "");
    // Missing keys give the caller's default.
    EXPECT_EQ(ud()->getIntegerForKey("kUD_PANEL_ID", -1), -1);
    EXPECT_EQ(ud()->getStringForKey("kUD_PANEL_ID", "d"), "d");
    // The listing holds what the file held, each value with the type it was stored as.
    const std::map<std::string, UserDefault::Value> all = ud()->entries();
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(all.at("kUD_OPENNING_END"), UserDefault::Value(true));
    EXPECT_EQ(all.at("kUD_GAME_TYPE"), UserDefault::Value(-2147483647 - 1));
    EXPECT_EQ(all.at("kUD_SOUND_DEVICE_MARGIN_TIME"), UserDefault::Value(0.1f));
    EXPECT_EQ(all.at("kUD_START_TIME"), UserDefault::Value(1766462400.123456789));
    EXPECT_EQ(all.at("kUD_ACCOUNT_ID"), UserDefault::Value(awkward));

    ud()->deleteValueForKey("kUD_ACCOUNT_ID");
    ASSERT_TRUE(ud()->flush());
    reload();
    EXPECT_FALSE(ud()->hasKey("kUD_ACCOUNT_ID"));
    EXPECT_TRUE(ud()->getBoolForKey("kUD_OPENNING_END"));
}

TEST_F(UserDefaultTest, GettersConvertBetweenTypes) {
    ud()->setIntegerForKey("i", 3);
    ud()->setFloatForKey("f", 2.75f);
    ud()->setStringForKey("n", "42");
    ud()->setStringForKey("word", "abc");
    ud()->setBoolForKey("b", true);
    EXPECT_FLOAT_EQ(ud()->getFloatForKey("i"), 3.f);
    EXPECT_EQ(ud()->getIntegerForKey("f"), 2);
    EXPECT_EQ(ud()->getIntegerForKey("n"), 42);
    EXPECT_EQ(ud()->getIntegerForKey("word", -5), -5);
    EXPECT_EQ(ud()->getStringForKey("i"), "3");
    EXPECT_EQ(ud()->getIntegerForKey("b"), 1);
    EXPECT_TRUE(ud()->getBoolForKey("i"));
}

// A set or a flush before anything was read must not drop what is on disk.
TEST_F(UserDefaultTest, FirstWriteKeepsStoredValues) {
    ud()->setIntegerForKey("old", 1);
    ASSERT_TRUE(ud()->flush());
    reload();
    ud()->setIntegerForKey("new", 2);
    ASSERT_TRUE(ud()->flush());
    reload();
    EXPECT_EQ(ud()->getIntegerForKey("old"), 1);
    EXPECT_EQ(ud()->getIntegerForKey("new"), 2);
}

TEST_F(UserDefaultTest, FailedFlushKeepsTheOldFile) {
    ud()->setStringForKey("kUD_ACCOUNT_ID", "first");
    ASSERT_TRUE(ud()->flush());
    std::vector<uint8_t> before = tapband_test::readBytes(path_);

    // A full disk, as far as the write can tell (a file size limit of one
    // byte holds for root too): the new file cannot be written out.
    ud()->setStringForKey("kUD_ACCOUNT_ID", "second");
    {
        struct rlimit old;
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
        void (*oldHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = old;
        tiny.rlim_cur = 1;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tiny), 0);
        const bool flushed = ud()->flush();
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_FALSE(flushed);
    }
    EXPECT_EQ(tapband_test::readBytes(path_), before);
    EXPECT_FALSE(logs_.empty());
    // The new value is still in memory and lands once writing works again.
    EXPECT_EQ(ud()->getStringForKey("kUD_ACCOUNT_ID"), "second");

    if (::geteuid() != 0) {  // root writes anywhere
        ::chmod(dir_.path().c_str(), 0555);
        EXPECT_FALSE(ud()->flush());
        ::chmod(dir_.path().c_str(), 0755);
        EXPECT_EQ(tapband_test::readBytes(path_), before);
    }
    ASSERT_TRUE(ud()->flush());
    reload();
    EXPECT_EQ(ud()->getStringForKey("kUD_ACCOUNT_ID"), "second");
}

TEST_F(UserDefaultTest, CorruptFileIsMovedAsideAndDefaultsUsed) {
    const std::string bad[] = {
        "",                                         // empty
        "<?xml version=\"1.0\"?><map></map>",       // another format
        "tapband-settings 1\ni kUD_GAME_TYPE x\n",  // not a number
        "tapband-settings 1\nq key value\n",        // unknown type
        "tapband-settings 1\ns key two words\n",    // unescaped space
        "tapband-settings 1\ns key bad%4\n",        // cut escape
        "tapband-settings 1\nb key 2\n",            // not a bool
        "tapband-settings 1\ni key 99999999999\n",  // out of range
    };
    int n = 0;
    for (const std::string& text : bad) {
        SCOPED_TRACE(text);
        tapband_test::writeBytes(path_, std::vector<uint8_t>(text.begin(), text.end()));
        reload();
        EXPECT_EQ(ud()->getIntegerForKey("kUD_GAME_TYPE", -1), -1);
        ++n;
        std::string aside = path_ + ".corrupt-" + std::to_string(n);
        ASSERT_TRUE(std::filesystem::exists(aside));
        std::vector<uint8_t> kept = tapband_test::readBytes(aside);
        EXPECT_EQ(std::string(kept.begin(), kept.end()), text);
        EXPECT_FALSE(std::filesystem::exists(path_));
    }
    EXPECT_EQ(logs_.size(), std::size(bad));

    // The next flush writes a fresh file and leaves the saved copies alone.
    ud()->setIntegerForKey("kUD_GAME_TYPE", 1);
    ASSERT_TRUE(ud()->flush());
    reload();
    EXPECT_EQ(ud()->getIntegerForKey("kUD_GAME_TYPE", -1), 1);
    EXPECT_TRUE(std::filesystem::exists(path_ + ".corrupt-1"));
}

}  // namespace
