/*
 * Tests small helpers that need no scene: form-style URL encoding, a cubic Bezier curve, file
 * copying, the clock reading in seconds and the preinstalled sound tables. The first two and the
 * tables are checked against fixed values. The copy test works on real files and points the shared
 * file lookup at its own folder, and the clock test swaps the process-wide clock for one moved by
 * hand.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "engine/base/clock.h"
#include "engine/platform/file_utils.h"
#include "util/AbsoluteTime.h"
#include "util/FileUtil.h"
#include "util/MathUtil.h"
#include "util/PreinSound.h"
#include "util/StringUtil.h"

namespace fs = std::filesystem;

TEST(StringUtil, UrlEncode) {
    // Encoding goes byte by byte: a space turns into +, letters, digits and -._* stay, and the
    // rest become upper-case hex, so a two-byte UTF-8 letter gives two escapes. The string holding
    // a zero byte needs its explicit length, or it would end there.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"a b&c~\xC3\xA9", "a+b%26c%7E%C3%A9"},
        {"AZaz09-._*", "AZaz09-._*"},
        {"/?=+%", "%2F%3F%3D%2B%25"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Old text shows that the output is replaced, not appended to, even for empty input.
        std::string out = "stale";
        EXPECT_TRUE(util::StringUtil::urlEncode(out, c.in));
        EXPECT_EQ(out, c.out);
    }
}

TEST(MathUtil, BezierEndsAndMidpoint) {
    const engine::Vec2 p0(0, 0), p1(0, 100), p2(100, 100), p3(100, 0);
    engine::Vec2 out;
    util::MathUtil::bezier(0.f, out, p0, p1, p2, p3);
    EXPECT_FLOAT_EQ(out.x, 0.f);
    util::MathUtil::bezier(1.f, out, p0, p1, p2, p3);
    EXPECT_FLOAT_EQ(out.x, 100.f);
    EXPECT_FLOAT_EQ(out.y, 0.f);
    // The weights at 0.5 are 1/8, 3/8, 3/8 and 1/8, so x = 37.5 + 12.5 and y = 37.5 + 37.5.
    util::MathUtil::bezier(0.5f, out, p0, p1, p2, p3);
    EXPECT_FLOAT_EQ(out.x, 50.f);
    EXPECT_FLOAT_EQ(out.y, 75.f);
    util::MathUtil::bezier(0.25f, out, p0, p1, p2, p3);
    // p0 and p1 have x = 0, so only the last two terms remain: 14.0625 + 1.5625 = 15.625.
    EXPECT_FLOAT_EQ(out.x, 3 * 0.0625f * 0.75f * 100 + 0.015625f * 100);
}

TEST(FileUtil, CopyFile) {
    const fs::path dir = fs::path(TAPBAND_BINARY_DIR) / "test_tmp" / "copy_file";
    // Leftovers of an earlier run would spoil the check that x.db does not exist.
    fs::remove_all(dir);
    fs::create_directories(dir / "pkg");
    // The length is given because of the zero byte; a copy that treats the data as text would stop
    // after two characters.
    const std::string payload("db\0\x01\xff tail", 10);
    std::ofstream(dir / "pkg" / "musics.db", std::ios::binary) << payload;
    auto* fu = engine::FileUtils::getInstance();
    fu->setSearchPaths({(dir / "pkg").string()});
    fu->purgeCachedEntries();

    const std::string dst = (dir / "copy.db").string();
    // Longer than the 10-byte payload, so a copy that failed to truncate would leave a tail
    // behind.
    std::ofstream(dst) << "older and longer content";
    EXPECT_TRUE(util::FileUtil::copyFile("musics.db", dst));  // a name found by lookup
    std::ifstream in(dst, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), payload);

    EXPECT_FALSE(util::FileUtil::copyFile("missing.db", (dir / "x.db").string()));
    EXPECT_FALSE(fs::exists(dir / "x.db"));
    // The target's folder is missing, and the copy fails rather than creating it.
    EXPECT_FALSE(util::FileUtil::copyFile("musics.db", (dir / "no" / "such" / "dir").string()));
}

TEST(AbsoluteTime, FollowsTheInstalledClock) {
    // The clock counts microseconds: 5,250,000 reads as 5.25 s.
    auto clock = std::make_shared<engine::ManualClock>(5'250'000);
    engine::setSystemClock(clock);
    EXPECT_DOUBLE_EQ(util::AbsoluteTime::nowSeconds(), 5.25);
    clock->advanceSeconds(1.5);
    EXPECT_DOUBLE_EQ(util::AbsoluteTime::nowSeconds(), 6.75);
    // The clock is shared by the process, so later tests would otherwise find time standing still.
    engine::setSystemClock(std::make_shared<engine::MonotonicClock>());
}

TEST(PreinSound, Tables) {
    using preinstall::PreinSound;
    EXPECT_STREQ(PreinSound::BGM_FILENAME[1], "BGM2.mp3");
    EXPECT_STREQ(PreinSound::SE_FILENAME[0], "se6.mp3");
    EXPECT_STREQ(PreinSound::SE_FILENAME[18], "se8804_2.mp3");
    EXPECT_STREQ(PreinSound::SE_FILENAME[25], "se8821.mp3");
    EXPECT_STREQ(PreinSound::SE_FILENAME[45], "se8840.mp3");
    // Slots that share a file.
    EXPECT_STREQ(PreinSound::SE_FILENAME[36], PreinSound::SE_FILENAME[34]);
    EXPECT_STREQ(PreinSound::SE_FILENAME[46], PreinSound::SE_FILENAME[23]);
    EXPECT_STREQ(PreinSound::SE_FILENAME[47], PreinSound::SE_FILENAME[41]);
    EXPECT_STREQ(PreinSound::SE_FILENAME[48], PreinSound::SE_FILENAME[41]);
    // Holding std::string compares the text, not the pointers, so the four shared slots above add
    // nothing to the count.
    std::set<std::string> distinct(std::begin(PreinSound::SE_FILENAME),
                                   std::end(PreinSound::SE_FILENAME));
    EXPECT_EQ(distinct.size(), 45u);
}
