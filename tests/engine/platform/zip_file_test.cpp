/*
 * Checks ZipFile against archives assembled in memory by buildZip. One sound archive is read both
 * from disk and from memory; the other tests damage an entry, the directory or a single byte. A
 * bad entry must still let the archive open and then fail on reading, while a bad directory must
 * fail the open itself. The fixture collects log lines, and tests that count them clear the list
 * just before the call under test.
 */
#include "engine/platform/zip_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/log.h"
#include "tests/engine/platform/test_files.h"
#include "tests/engine/platform/zip_builder.h"

namespace {

using engine::ZipFile;
using tapband_test::buildZip;
using tapband_test::ZipEntrySpec;

// A fixed seed makes the text the same on each run. The letters a to g come from bits 16 and up,
// because the low bits of such a generator repeat after short cycles.
std::string bigText() {
    std::string s;
    uint32_t x = 12345;
    for (int i = 0; i < 300'000; ++i) {
        x = x * 1103515245u + 12345u;
        s += static_cast<char>('a' + (x >> 16) % 7);  // compressible, but not trivially
    }
    return s;
}

std::string asString(const std::vector<uint8_t>& v) {
    return std::string(v.begin(), v.end());
}

// The log sink captures this fixture, so TearDown has to detach it before the object is destroyed.
class ZipFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::setLogSink([this](const std::string& line) { logs_.push_back(line); });
    }
    void TearDown() override { engine::setLogSink(nullptr); }
    std::vector<std::string> logs_;
};

TEST_F(ZipFileTest, ReadsStoredAndDeflatedEntriesInArchiveOrder) {
    const std::string big = bigText();
    // Covers a directory entry, stored and deflated data, an empty deflated stream and binary
    // bytes; the trailing comment means the end record is not the last thing in the archive.
    auto bytes =
        buildZip({ZipEntrySpec("images/", ""), ZipEntrySpec("images/M1.plist", "<plist/>"),
                  ZipEntrySpec("music1_score.json", big, true), ZipEntrySpec("empty.txt", "", true),
                  ZipEntrySpec("images/M1.png", "\x89PNG\r\n\x1a\n")},
                 "archive comment");
    tapband_test::ScratchDir dir;
    std::string path = dir.file("a.zip");
    tapband_test::writeBytes(path, bytes);

    ZipFile fromFile;
    ZipFile fromMemory;
    ASSERT_TRUE(fromFile.open(path));
    ASSERT_TRUE(fromMemory.openFromMemory(bytes.data(), bytes.size()));
    for (ZipFile* zip : {&fromFile, &fromMemory}) {
        EXPECT_EQ(zip->getFileNames(),
                  (std::vector<std::string>{"images/", "images/M1.plist", "music1_score.json",
                                            "empty.txt", "images/M1.png"}));
        EXPECT_TRUE(zip->getEntries()[0].isDirectory());
        EXPECT_TRUE(zip->fileExists("images/M1.png"));
        // Lookup needs the exact stored name: "images/" is in the archive, "images" without the
        // slash is not.
        EXPECT_FALSE(zip->fileExists("images"));
        // Reused for all reads, so a shorter result must fully replace the longer one before it.
        std::vector<uint8_t> data;
        ASSERT_TRUE(zip->getFileData("music1_score.json", data));
        EXPECT_EQ(asString(data), big);
        ASSERT_TRUE(zip->getFileData("images/M1.png", data));
        EXPECT_EQ(asString(data), "\x89PNG\r\n\x1a\n");
        ASSERT_TRUE(zip->getFileData("empty.txt", data));
        EXPECT_TRUE(data.empty());
        EXPECT_FALSE(zip->getFileData("missing", data));
    }
    // A failed open on an object that already had an archive leaves it closed instead of keeping
    // the old one.
    EXPECT_FALSE(fromFile.open(dir.file("missing.zip")));
    EXPECT_FALSE(fromFile.isOpen());
}

TEST_F(ZipFileTest, DamagedEntriesFailCleanly) {
    const std::string text = "hello hello hello hello hello hello";
    struct Case {
        const char* what;
        ZipEntrySpec entry;
        uint64_t limit;
    };
    // The text is 35 bytes long. Declared sizes of 10 and 1000 miss it on either side, and the
    // limit of 16 lies below it. The encrypted case has a limit far above 35, so the flag alone
    // must cause the refusal.
    const Case cases[] = {
        {"CRC mismatch, stored", ZipEntrySpec("a", text).crc(0x12345678u),
         ZipFile::DEFAULT_MAX_ENTRY_SIZE},
        {"CRC mismatch, deflated", ZipEntrySpec("a", text, true).crc(0x12345678u),
         ZipFile::DEFAULT_MAX_ENTRY_SIZE},
        {"declared size too small", ZipEntrySpec("a", text, true).declaredSize(10),
         ZipFile::DEFAULT_MAX_ENTRY_SIZE},
        {"declared size too large", ZipEntrySpec("a", text, true).declaredSize(1000),
         ZipFile::DEFAULT_MAX_ENTRY_SIZE},
        {"stored sizes disagree", ZipEntrySpec("a", text).declaredSize(3),
         ZipFile::DEFAULT_MAX_ENTRY_SIZE},
        {"over the size limit", ZipEntrySpec("a", text, true), 16},
        {"encrypted", ZipEntrySpec("a", text).withFlags(1), 1 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = buildZip({c.entry});
        ZipFile zip;
        zip.setMaxEntrySize(c.limit);
        // Opening succeeds because the directory is well formed; the damage shows when the entry
        // is read.
        ASSERT_TRUE(zip.openFromMemory(bytes));
        // Filled beforehand to prove that a failed read empties the caller's vector.
        std::vector<uint8_t> data{1, 2, 3};
        logs_.clear();
        EXPECT_FALSE(zip.getFileData("a", data));
        EXPECT_TRUE(data.empty());
        EXPECT_EQ(logs_.size(), 1u);
    }
    // The limit is on the declared size: an entry exactly at it is fine.
    ZipFile zip;
    zip.setMaxEntrySize(text.size());
    ASSERT_TRUE(zip.openFromMemory(buildZip({ZipEntrySpec("a", text, true)})));
    std::vector<uint8_t> data;
    EXPECT_TRUE(zip.getFileData("a", data));
}

TEST_F(ZipFileTest, CorruptDirectoriesAreRefused) {
    auto good = buildZip(
        {ZipEntrySpec("a.txt", "alpha"), ZipEntrySpec("b.txt", "bravo bravo bravo", true)});
    // No comment was given, so the end record is the last 22 bytes.
    const size_t endAt = good.size() - 22;
    // The directory offset sits at byte 16 of the end record. Its two low bytes are enough, as
    // this archive is far smaller than 64 KiB.
    const size_t cdAt = good[endAt + 16] | (good[endAt + 17] << 8);
    // Overwrites bytes in a copy without changing the length, so all other offsets stay valid.
    auto patched = [&](size_t offset, std::vector<uint8_t> with) {
        auto b = good;
        std::copy(with.begin(), with.end(), b.begin() + static_cast<std::ptrdiff_t>(offset));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // In the end record, byte 4 is the disk number, byte 8 starts the two entry counts and byte 16
    // the directory offset. The directory holds two records of 46 + 5 bytes, 102 in all: nine
    // entries would need at least 414, and a name of 255 bytes overruns the 56 left after the
    // first fixed part. An offset of all ones is how zip64 says the real value is elsewhere.
    const Case cases[] = {
        {"empty", {}},
        {"not a zip", std::vector<uint8_t>(100, 'x')},
        {"directory past the end", patched(endAt + 16, {0xf0, 0xff, 0, 0})},
        {"directory too small for its count", patched(endAt + 8, {9, 0, 9, 0})},
        {"zip64 marker", patched(endAt + 16, {0xff, 0xff, 0xff, 0xff})},
        {"second disk", patched(endAt + 4, {1, 0})},
        {"bad entry signature", patched(cdAt, {0})},
        {"entry name past the directory", patched(cdAt + 28, {0xff, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZipFile zip;
        logs_.clear();
        EXPECT_FALSE(zip.openFromMemory(c.bytes));
        EXPECT_FALSE(zip.isOpen());
        EXPECT_TRUE(zip.getFileNames().empty());
        EXPECT_EQ(logs_.size(), 1u);
    }
    // Every truncation loses the end record and fails.
    for (size_t len = 0; len < good.size(); ++len) {
        ZipFile zip;
        EXPECT_FALSE(zip.openFromMemory(good.data(), len)) << len;
    }
}

// Flipping any single byte never crashes the reader, and whatever it still
// returns under an original name is the original content.
TEST_F(ZipFileTest, SingleByteDamageNeverYieldsWrongData) {
    const std::string alpha = "alpha";
    const std::string bravo = "bravo bravo bravo bravo";
    auto good = buildZip({ZipEntrySpec("a.txt", alpha), ZipEntrySpec("b.txt", bravo, true)});
    for (size_t i = 0; i < good.size(); ++i) {
        auto bytes = good;
        // XOR with a nonzero constant changes the byte whatever its value was.
        bytes[i] ^= 0x5a;
        ZipFile zip;
        // Refusing the whole archive is an acceptable outcome, so there is nothing left to
        // compare.
        if (!zip.openFromMemory(bytes)) {
            continue;
        }
        std::vector<uint8_t> data;
        // Failing to read is fine too, for instance when the damage hit the name or the checksum.
        // Success is also allowed, since some header fields, such as the time stamp, have no
        // bearing on the content.
        if (zip.getFileData("a.txt", data)) {
            EXPECT_EQ(asString(data), alpha) << "byte " << i;
        }
        if (zip.getFileData("b.txt", data)) {
            EXPECT_EQ(asString(data), bravo) << "byte " << i;
        }
    }
}

}  // namespace
