// The jobs that install packaged archives and compile charts: what lands in
// the writable directory and the database, and that every failure leaves
// both as they were (the previous version stays installed).

#include <functional>

#include "game/chart/GameMusicDataScore.h"
#include "music_select/install/CopyInitialDataRequest.h"
#include "music_select/install/LoadMusicFromAssetRequest.h"
#include "music_select/install/LoadScoreJsonRequest.h"
#include "tests/music_select/install/install_fixture.h"

namespace {

using install_test::sorted;

namespace fs = std::filesystem;
using install_test::readFile;
using install_test::tree;
using install_test::writeFile;
using music_select::CopyInitialDataRequest;
using music_select::LoadMusicFromAssetRequest;
using music_select::LoadScoreJsonRequest;
using music_select::MusicDB;
using tapband_test::ZipEntrySpec;

// The tests below lean on two facts of this fixture: its version is 3, and it compiles into four
// chart files. Changing either breaks the numbers they expect.
const std::string CHART = TAPBAND_SOURCE_DIR "/tests/fixtures/charts/small.json";

class ArchiveJobsTest : public install_test::InstallTest {
protected:
    // Prepares a job without running it, so a test can still change its fields. An `installed` of
    // -1 stands for an item that has no version yet; `version` is what gets recorded on success.
    CopyInitialDataRequest* copyJob(int kind, int id, int installed, int version) {
        auto* job = CopyInitialDataRequest::create();
        std::string zip, common;
        // The archive names come from the production lookup, so they must agree with what the
        // tests package: kind 0 with id 5 has to give musicIcon5.zip and musicIcon5_common.zip.
        // EXPECT is used because ASSERT cannot return from a function with a result.
        EXPECT_TRUE(CopyInitialDataRequest::getArchiveNames(kind, id, zip, common));
        job->setZipFile(zip);
        job->setCommonZipFile(common);
        job->setOutputDir(w());
        job->kind = kind;
        job->id = id;
        job->installedVersion = installed;
        job->newVersion = version;
        return job;
    }
    // The list is sorted so that tests do not depend on row order. A version without records must
    // give an empty list and still count as a successful query, which the `.empty()` checks rely
    // on.
    std::vector<std::string> recorded(MusicDB::ZIP_TYPE type, int id, int version) {
        std::vector<std::string> files;
        EXPECT_TRUE(db()->getZipfiles(type, id, version, files));
        return sorted(files);
    }
    // Song 5's images at version 1: two recorded files and one the archive
    // never brought.
    void installVersionOne() {
        // The song's row comes first: imageVersion() reads from it, and the version set at the end
        // of this helper lives in it. A failed ASSERT here leaves only the helper, and the test
        // body goes on.
        ASSERT_TRUE(db()->addMusic(5));
        writeFile(w_ / "M5.plist", "old sheet");
        writeFile(w_ / "M5_old.png", "old picture");
        writeFile(w_ / "mine.png", "not from the archive");
        ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_MUSIC_IMAGE, 5, 1, {"M5.plist", "M5_old.png"}));
        ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_IMAGE, 5, 1));
    }
    // The version comes back as text, so tests compare it with strings such as "2"; "-1" means not
    // installed.
    std::string imageVersion(int id) {
        return query("select image_inner_version from musics where id=" + std::to_string(id));
    }
};

// Follows an update from version 1 to 2 through files, records and version column. The old sheet
// is overwritten, the old picture has no successor and must go, and a file that was never recorded
// must survive.
TEST_F(ArchiveJobsTest, PackagedImagesReplaceTheOlderVersionAndAreRecorded) {
    installVersionOne();
    // A damaged record must not reach outside the item's own files.
    ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_MUSIC_IMAGE, 5, 1, {"musics.db", "../pkg"}));
    package("musicIcon5.zip", {{"img/", ""}, {"img/M5.plist", "new sheet", true}, {".x", "dot"}});
    package("musicIcon5_common.zip", {{"music5_title.png", "title"}});

    CopyInitialDataRequest* job = copyJob(0, 5, 1, 2);
    ASSERT_TRUE(run(job));
    // Four entries in two archives end as two files: "img/" is only a folder, ".x" is skipped, and
    // "img/M5.plist" loses its folder and lands as "M5.plist".
    EXPECT_EQ(sorted(job->getExtractedNames()),
              (std::vector<std::string>{"M5.plist", "music5_title.png"}));
    EXPECT_FLOAT_EQ(job->getProgress(), 1.f);
    EXPECT_EQ(readFile(w_ / "M5.plist"), "new sheet");
    EXPECT_EQ(readFile(w_ / "music5_title.png"), "title");
    EXPECT_FALSE(fs::exists(w_ / "M5_old.png"));
    EXPECT_EQ(readFile(w_ / "mine.png"), "not from the archive");
    // The database and the package folder were both listed in the damaged record of version 1.
    // Removing the old version goes through that list, so these two checks show that such names
    // are passed over.
    EXPECT_TRUE(fs::exists(w_ / "musics.db"));
    EXPECT_TRUE(fs::exists(pkg_));
    EXPECT_EQ(imageVersion(5), "2");
    // The rows of version 1 go as a whole, the two damaged ones included, and only the new names
    // appear under version 2.
    EXPECT_TRUE(recorded(MusicDB::ZIP_MUSIC_IMAGE, 5, 1).empty());
    EXPECT_EQ(recorded(MusicDB::ZIP_MUSIC_IMAGE, 5, 2),
              (std::vector<std::string>{"M5.plist", "music5_title.png"}));
    EXPECT_TRUE(tree(w_ / "temp").empty());  // the job's staging folder is gone
}

TEST_F(ArchiveJobsTest, AnItemWithoutPackagedArchivesRecordsItsVersionWithNoFiles) {
    std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA*> none;
    ASSERT_TRUE(db()->margeInst(none));
    // The instrument is offered at version 3 with nothing installed (-1). No archive is packaged
    // for it, and the job must still succeed and raise the installed version to 3.
    query("insert into instruments(id,version,inner_version,data_url) values(7,3,-1,'')");
    const auto before = tree(w_);
    CopyInitialDataRequest* job = copyJob(2, 7, -1, 3);
    ASSERT_TRUE(run(job));
    EXPECT_TRUE(job->getExtractedNames().empty());
    EXPECT_EQ(query("select inner_version from instruments where id=7"), "3");
    auto after = tree(w_);
    // The job may leave its empty temp folder behind, which the earlier snapshot does not have.
    // Only the number of entries is compared, because writing the version changes the content of
    // the database file.
    after.erase("temp");
    EXPECT_EQ(after.size(), before.size());
}

// In each case musicIcon5.zip is good and something else is wrong. A job that put the first
// archive in place before checking the rest would therefore leave "new sheet" behind and be
// caught.
TEST_F(ArchiveJobsTest, AFailedCopyKeepsThePreviousVersionWhole) {
    installVersionOne();
    const std::vector<ZipEntrySpec> good = {{"M5.plist", "new sheet"}};
    // `arrange` sets up the package folder before the job exists, while `adjust` changes the
    // finished job just before it runs. A null `adjust` leaves the job as copyJob() made it.
    struct S_CASE {
        const char* label;
        std::function<void()> arrange;
        std::function<void(CopyInitialDataRequest*)> adjust;
    };
    const std::vector<S_CASE> cases = {
        {"the common archive is not a zip",
         [&] {
             package("musicIcon5.zip", good);
             // The file has to exist and be unreadable as an archive. Leaving it out would not do,
             // since a missing archive is no failure by itself.
             writeFile(pkg_ / "musicIcon5_common.zip", "plain words, no archive");
         },
         nullptr},
        {"an archive without entries",
         [&] {
             package("musicIcon5.zip", good);
             package("musicIcon5_common.zip", {});
         },
         nullptr},
        {"both archives bring one name",
         [&] {
             package("musicIcon5.zip", good);
             package("musicIcon5_common.zip", {{"x/M5.plist", "other sheet"}});
         },
         nullptr},
        {"a reserved name",
         [&] {
             package("musicIcon5.zip", good);
             package("musicIcon5_common.zip", {{"musics.db", "not a database"}});
         },
         nullptr},
        {"a bad CRC",
         [&] {
             package("musicIcon5.zip", good);
             package("musicIcon5_common.zip",
                     {ZipEntrySpec("music5_title.png", "title").crc(0x1234)});
         },
         nullptr},
        {"an unknown kind", [&] { package("musicIcon5.zip", good); },
         [](CopyInitialDataRequest* j) { j->kind = 3; }},
        {"no output directory", [&] { package("musicIcon5.zip", good); },
         [](CopyInitialDataRequest* j) { j->setOutputDir(""); }},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        // Cases share the package folder, so the archives of the previous one are removed first;
        // otherwise a case that packages only musicIcon5.zip would inherit a broken common archive
        // and fail for the wrong reason.
        fs::remove(pkg_ / "musicIcon5.zip");
        fs::remove(pkg_ / "musicIcon5_common.zip");
        // Cached lookups are dropped after the files change on disk, so that an answer from an
        // earlier case is not used for this one.
        engine::FileUtils::getInstance()->purgeCachedEntries();
        c.arrange();
        // Version 1 is installed once, before the loop, and every case starts from it. That works
        // only because a failed job changes nothing, so one broken case can make later ones fail
        // too.
        const auto before = tree(w_);
        // All recorded file names joined into one string, whatever their type, id or version, so
        // that a stray or lost row anywhere shows up in a single comparison.
        const std::string rows = query("select group_concat(file) from zips");
        CopyInitialDataRequest* job = copyJob(0, 5, 1, 2);
        if (c.adjust) {
            c.adjust(job);
        }
        EXPECT_FALSE(run(job));
        EXPECT_TRUE(job->getExtractedNames().empty());
        auto after = tree(w_);
        after.erase("temp");
        auto expected = before;
        expected.erase("temp");
        // Entries whose path starts with "musics.db" are left out, which covers the database and
        // any side files SQLite keeps next to it. Their bytes may change without a change in
        // content; the queries further down check the content. `erase` returns the next entry, so
        // the loop must not advance again.
        for (auto it = after.begin(); it != after.end();) {
            it = it->first.rfind("musics.db", 0) == 0 ? after.erase(it) : std::next(it);
        }
        // The same filter on the snapshot taken before the run; the two maps can only be equal if
        // both lose the same entries.
        for (auto it = expected.begin(); it != expected.end();) {
            it = it->first.rfind("musics.db", 0) == 0 ? expected.erase(it) : std::next(it);
        }
        EXPECT_EQ(after, expected);
        EXPECT_TRUE(tree(w_ / "temp").empty());
        EXPECT_EQ(imageVersion(5), "1");
        EXPECT_EQ(query("select group_concat(file) from zips"), rows);
    }
}

// The database refusing the new records after the old version was removed:
// the item reads as not installed (redone on a later start) and none of the
// new files stays behind unrecorded.
TEST_F(ArchiveJobsTest, ADatabaseFailureMidInstallLeavesTheItemNotInstalled) {
    // M5.plist is in both versions and M5_new.png only in the new one, so the checks cover a
    // replaced file as well as an added one.
    installVersionOne();
    package("musicIcon5.zip", {{"M5.plist", "new sheet"}, {"M5_new.png", "new"}});
    // The trigger refuses only rows of version 2. Removing the records of version 1 still works,
    // so the failure strikes after the old version has gone and before the new one is recorded.
    query(
        "create trigger no_v2 before insert on zips when new.version=2 "
        "begin select raise(abort,'refused'); end");
    CopyInitialDataRequest* job = copyJob(0, 5, 1, 2);
    EXPECT_FALSE(run(job));
    // Staying at "1" would claim files that are already removed, and the item would never be
    // repaired. With "-1" it counts as not installed.
    EXPECT_EQ(imageVersion(5), "-1");
    EXPECT_TRUE(recorded(MusicDB::ZIP_MUSIC_IMAGE, 5, 1).empty());
    EXPECT_TRUE(recorded(MusicDB::ZIP_MUSIC_IMAGE, 5, 2).empty());
    // The old sheet was removed and the new one had been put in its place, so the name must be
    // free again in the end.
    EXPECT_FALSE(fs::exists(w_ / "M5.plist"));
    EXPECT_FALSE(fs::exists(w_ / "M5_new.png"));
    EXPECT_EQ(readFile(w_ / "mine.png"), "not from the archive");
    EXPECT_TRUE(tree(w_ / "temp").empty());
}

TEST_F(ArchiveJobsTest, ThreeCopiesRunSideBySideInTheSharedTempFolder) {
    std::vector<CopyInitialDataRequest*> jobs;
    for (int id = 1; id <= 3; ++id) {
        ASSERT_TRUE(db()->addMusic(id));
        const std::string n = std::to_string(id);
        package("musicIcon" + n + ".zip", {{"M" + n + ".plist", "sheet " + n}});
        package("musicIcon" + n + "_common.zip", {{"music" + n + "_title.png", "title " + n}});
        // All three jobs are created before any of them runs, so they are handed over together and
        // use the temp folder at the same time.
        jobs.push_back(copyJob(0, id, -1, 1));
    }
    run(jobs);
    // One end per job. A job that reported twice, or not at all, would move the count away from 3.
    EXPECT_EQ(owner_->ends, 3);
    for (int id = 1; id <= 3; ++id) {
        SCOPED_TRACE(id);
        const std::string n = std::to_string(id);
        // Ids start at 1 and the vector at 0, so song 1 is jobs[0].
        EXPECT_TRUE(jobs[id - 1]->isSucceed());
        EXPECT_EQ(readFile(w_ / ("M" + n + ".plist")), "sheet " + n);
        EXPECT_EQ(imageVersion(id), "1");
        EXPECT_EQ(recorded(MusicDB::ZIP_MUSIC_IMAGE, id, 1),
                  (std::vector<std::string>{"M" + n + ".plist", "music" + n + "_title.png"}));
    }
    EXPECT_TRUE(tree(w_ / "temp").empty());
}

// Adds the jobs that prepare a song's sounds and charts to the helpers above. Unlike the image
// copy, these jobs stop at the temp folder: they neither install into the writable directory nor
// touch the records. Deriving from the fixture does not run its tests again.
class SongDataJobsTest : public ArchiveJobsTest {
protected:
    // No version is passed in, as the job reads it from the chart. The output directory ends in a
    // slash because file names are appended to it directly.
    LoadMusicFromAssetRequest* dataJob(int id) {
        auto* job = LoadMusicFromAssetRequest::create();
        const std::string n = std::to_string(id);
        job->songId = id;
        job->setJsonFile("score" + n + ".json");
        job->setZipFile("music" + n + ".zip");
        job->setCommonZipFile("music" + n + "_common.zip");
        job->outputDir = w() + "temp/";
        return job;
    }
    // One compiled file per level, 0 to 3, in the order in which the job lists them.
    static std::vector<std::string> chartNames(int id) {
        std::vector<std::string> v;
        for (int level = 0; level < 4; ++level) {
            v.push_back(game::GameMusicDataScore::getFilename(id, level));
        }
        return v;
    }
};

TEST_F(SongDataJobsTest, PackagedDataArrivesInTempWithTheCompiledCharts) {
    package("music5.zip", {{"5/5.mp3", "accompaniment", true}, {"5/", ""}});
    package("music5_common.zip", {{"5T.mp3", "sample"}});
    // The chart lies next to the archives as a plain file and is not packed into either of them.
    writeFile(pkg_ / "score5.json", readFile(CHART));
    LoadMusicFromAssetRequest* job = dataJob(5);
    ASSERT_TRUE(run(job));
    EXPECT_EQ(job->getLoadedVersion(), 3);  // the chart's "version"
    // Compared unsorted: the names of the song's own archive come before those of the common one.
    EXPECT_EQ(job->getExtractedNames(), (std::vector<std::string>{"5.mp3", "5T.mp3"}));
    EXPECT_EQ(job->getChartFileNames(), chartNames(5));
    const auto temp = tree(w_ / "temp");
    // Two sounds and four compiled charts make 6. A leftover staging folder would be a seventh
    // entry.
    EXPECT_EQ(temp.size(), 6u);  // nothing but the files, no folder of the job's
    EXPECT_EQ(temp.at("5.mp3"), "accompaniment");
    for (const std::string& chart : chartNames(5)) {
        const std::string bytes = temp.at(chart);
        // The starting values differ from what is expected, so a header that was not filled in
        // cannot pass as song 5.
        int format = 0, music = 0, level = -1;
        ASSERT_TRUE(game::GameMusicDataScore::readHeader(
            reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), format, music, level));
        EXPECT_EQ(music, 5);
    }
    EXPECT_FLOAT_EQ(job->getProgress(), 1.f);
}

TEST_F(SongDataJobsTest, AFailedDataCopyLeavesTempAsItWas) {
    // The temp folder is shared, so cleaning up after a failure must remove only the job's own
    // files. This one would vanish if the job emptied the whole folder.
    writeFile(w_ / "temp" / "9.mp3", "another job's file");
    struct S_CASE {
        const char* label;
        std::vector<ZipEntrySpec> zip;
        // An empty string means that no chart file is written at all, which is different from a
        // chart that cannot be parsed.
        std::string chart;
        int songId;
    };
    const std::string chart = readFile(CHART);
    // Each case breaks one thing. In the name clash, for example, archive and chart are both
    // valid, but an entry has the name that level 2 of song 5 compiles to, so one file would
    // overwrite the other.
    const std::vector<S_CASE> cases = {
        {"no chart", {{"5.mp3", "a"}}, "", 5},
        {"a chart that is not JSON", {{"5.mp3", "a"}}, "{\"music\": [", 5},
        {"an archive entry named like a compiled chart",
         {{"5.mp3", "a"}, {game::GameMusicDataScore::getFilename(5, 2), "x"}},
         chart,
         5},
        {"a damaged archive", {ZipEntrySpec("5.mp3", "a").crc(7)}, chart, 5},
        {"no song id", {{"5.mp3", "a"}}, chart, -1},
    };
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        package("music5.zip", c.zip);
        fs::remove(pkg_ / "score5.json");
        if (!c.chart.empty()) {
            writeFile(pkg_ / "score5.json", c.chart);
        }
        engine::FileUtils::getInstance()->purgeCachedEntries();
        LoadMusicFromAssetRequest* job = dataJob(5);
        // The id is replaced only after dataJob(5) has set the file names. In the last case the
        // files for song 5 are therefore found, and the id of -1 alone makes the job fail.
        job->songId = c.songId;
        EXPECT_FALSE(run(job));
        EXPECT_EQ(job->getLoadedVersion(), -1);
        EXPECT_TRUE(job->getExtractedNames().empty());
        // Comparing the whole map catches both a leftover of the failed job and the loss of the
        // other file.
        EXPECT_EQ(tree(w_ / "temp"),
                  (std::map<std::string, std::string>{{"9.mp3", "another job's file"}}));
    }
}

TEST_F(SongDataJobsTest, ADownloadedChartCompilesOrChangesNothing) {
    const fs::path out = w_ / "temp";
    // Each call writes the JSON to the same path and runs a fresh job, so calls differ only in
    // chart text and song id. The result is whether the job succeeded.
    auto compile = [&](const std::string& json, int songId) {
        writeFile(w_ / "music5_score.json", json);
        auto* job = LoadScoreJsonRequest::create();
        EXPECT_TRUE(job->setJsonFile((w_ / "music5_score.json").string()));
        job->songId = songId;
        job->outputDir = out.string() + "/";
        return run(job);
    };
    ASSERT_TRUE(compile(readFile(CHART), 5));
    // The good result serves as the reference for the failures that follow. They would write to
    // the same four names, so an overwritten or deleted chart shows as a difference.
    const auto compiled = tree(out);
    ASSERT_EQ(compiled.size(), 4u);
    for (const std::string& chart : chartNames(5)) {
        EXPECT_FALSE(compiled.at(chart).empty());
    }
    EXPECT_FALSE(compile("{\"music\": {\"version\": 4}}", 5));  // no charts in it
    EXPECT_FALSE(compile("not json", 5));
    EXPECT_FALSE(compile(readFile(CHART), -1));
    EXPECT_EQ(tree(out), compiled);

    auto* job = LoadScoreJsonRequest::create();
    // The setter refuses an empty path, and the job is run anyway: a caller that ignores the
    // refusal must get a failed job, not a success without charts.
    EXPECT_FALSE(job->setJsonFile(""));
    job->songId = 5;
    job->outputDir = out.string() + "/";
    EXPECT_FALSE(run(job));
}

}  // namespace
