// Songs, instruments and the add-on packs installed from the devserver as
// the game does it: real jobs, a real database, a fresh writable directory;
// and every failure leaving the previous install as it was.

#include <algorithm>
#include <functional>

#include "engine/platform/user_default.h"
#include "game/chart/GameMusicDataScore.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/catalogue/ShopGenre.h"
#include "music_select/catalogue/ShopMusic.h"
#include "music_select/install/AdditionalPacks.h"
#include "server/ServerSettings.h"
#include "tests/music_select/install/install_fixture.h"
#include "tests/support/dev_server_process.h"

namespace {

using install_test::sorted;

namespace fs = std::filesystem;
using install_test::readFile;
using install_test::tree;
using install_test::writeFile;
using music_select::InstrumentManager;
using music_select::InstrumentModel;
using music_select::MusicDB;
using music_select::ShopMusic;
using tapband_test::DevServerProcess;

const int SONG = 16;  // on the content server at version 1

// Every notification a subject sent, in order.
class Recorder : public engine::Ref {
public:
    // Music and manager events are stored as plain integers in one list, so a test should observe
    // only one kind of subject at a time to keep the values unambiguous.
    int onMusic(ShopMusic*, ShopMusic::NOTIFICATION_TYPE type) {
        seen.push_back(type);
        return 0;
    }
    // The progress is read at the moment of the notification, which shows what a screen would
    // display then. Each entry in `progress` matches the entry of `seen` at the same index, as
    // long as the manager alone is observed and neither list is cleared.
    int onManager(InstrumentManager* manager, InstrumentManager::NOTIFICATION_TYPE type) {
        seen.push_back(type);
        progress.push_back(manager->downloadProgress());
        return 0;
    }
    int count(int type) const {
        return static_cast<int>(std::count(seen.begin(), seen.end(), type));
    }
    std::vector<int> seen;
    std::vector<float> progress;
};

// Gives each test a content server process of its own, a recorder for notifications and at most
// one song. Jobs advance only while drive() is polling, so a test can check or cancel between
// starting an install and letting it run.
class ContentInstallTest : public install_test::InstallTest {
protected:
    // The base comes first because the rest builds on its directory and database. A skip or a
    // failed ASSERT returns early, the test body does not run and TearDown still does, so it may
    // meet null members.
    void SetUp() override {
        install_test::InstallTest::SetUp();
        if (!DevServerProcess::available()) {
            GTEST_SKIP() << "this build has no devserver";
        }
        dev_ = std::make_unique<DevServerProcess>();
        ASSERT_TRUE(dev_->ready());
        std::string error;
        // Addresses that the game builds itself, such as that of the panel pack, start from this
        // base. It has to be set before a test asks for them.
        ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(
            server::ServerSettings::BASE_CONTENT, dev_->contentUrl(), error))
            << error;
        recorder_ = new Recorder();
    }
    // The song lets go of its observer before the recorder is released, so it cannot notify an
    // object that is gone. The base is torn down last, as the song was created on top of it.
    void TearDown() override {
        if (song_) {
            song_->resetObserver();
            song_->release();
        }
        if (recorder_) {
            recorder_->release();
        }
        install_test::InstallTest::TearDown();
    }

    // Polls the dispatcher and runs frames until done() holds.
    bool drive(const std::function<bool()>& done) {
        auto* mgr = thread_worker::ThreadWorkerManager::shareObject();
        // A round starts and collects jobs, runs a frame, tests the condition and only then waits
        // for a worker. The condition is thus tested after at least one round, and after 2000
        // rounds the result is false, so a stuck install fails the test and does not loop forever.
        for (int i = 0; i < 2000; ++i) {
            mgr->checkThread(0.f);
            step();
            if (done()) {
                return true;
            }
            mgr->waitUntilAnyEnded();
        }
        return false;
    }

    // Call it once per test, and before any helper that uses song_. The song's database row is
    // added too, since versions are written to it. The retain keeps the created object alive
    // across frames, and TearDown releases it.
    ShopMusic* makeSong() {
        ShopMusic::S_MUSIC_DATA r;
        r.id = SONG;
        r.version = 1;
        r.image_version = 1;
        const std::string c = dev_->contentUrl();
        r.zip_url = c + "zips/iPhone/music16_data.zip";
        r.scores_url = c + "musics/music16_score.json";
        r.image_url = c + "zips/iPhone/music16_image.zip";
        r.sample_url = c + "musics/16_sample.mp3";
        EXPECT_TRUE(db()->addMusic(SONG));
        song_ = ShopMusic::create(r);
        song_->retain();
        song_->addObserver(recorder_, &Recorder::onMusic);
        return song_;
    }
    static std::vector<std::string> charts() {
        std::vector<std::string> names;
        for (int level = 0; level < 4; ++level) {
            names.push_back(game::GameMusicDataScore::getFilename(SONG, level));
        }
        return names;
    }
    // Version 0 of the song's data: an extra recorded file and old charts.
    void installOldData() {
        // Only the sound is entered in the file records; the charts are not. An install or a
        // deletion must find the charts by the names that follow from song id and level.
        writeFile(w_ / "16_old.mp3", "old sound");
        for (const auto& c : charts()) {
            writeFile(w_ / c, "old chart");
        }
        ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_MUSIC_DATA, SONG, 0, {"16_old.mp3"}));
        ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_DATA, SONG, 0));
        // The installed version is held twice, in the database and in the song object. Both must
        // say 0, or the song would decide on a different state than the one on disk.
        song_->data.data_inner_version = 0;
    }
    // The name becomes part of the SQL text, so pass a literal column name. The value comes back
    // as text.
    std::string column(const std::string& name) {
        return query("select " + name + " from musics where id=" + std::to_string(SONG));
    }
    std::vector<std::string> recorded(MusicDB::ZIP_TYPE type, int id, int version) {
        std::vector<std::string> files;
        EXPECT_TRUE(db()->getZipfiles(type, id, version, files));
        return sorted(files);
    }
    std::string served(const std::string& path) {
        // The devserver serves the build's content tree, beside the package.
        return readFile(fs::path(TAPBAND_PACKAGE_DIR).parent_path() / "server" / path);
    }
    // Counts how often the text occurs in the server's log, so the path must be distinctive enough
    // not to match other requests. Searching on from `at + 1` moves past the last hit.
    int requests(const std::string& path) {
        const std::string log = dev_->requestLog();
        int n = 0;
        for (size_t at = log.find(path); at != std::string::npos; at = log.find(path, at + 1)) {
            ++n;
        }
        return n;
    }

    // The process belongs to the fixture. Tests may stop it early to play a lost server.
    std::unique_ptr<DevServerProcess> dev_;
    Recorder* recorder_ = nullptr;
    ShopMusic* song_ = nullptr;
};

TEST_F(ContentInstallTest, SongDataReplacesTheOlderVersionAndTheSampleThenIsDeleted) {
    ShopMusic* song = makeSong();
    installOldData();
    // An installed sample consists of the file, the version in the database and the version in the
    // song object, so all three are set up here.
    writeFile(w_ / "16_sample.mp3", "sample");
    ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_SAMPLE, SONG, 1));
    song->data.sample_inner_version = 1;

    ASSERT_TRUE(song->downloadMusicData(true));
    // The refusal must come before any frame has run: the song counts as installing from the
    // moment the first call returns.
    EXPECT_FALSE(song->downloadMusicData(true));  // one install at a time
    ASSERT_TRUE(drive([&] { return !song->isInstallingMusicData(); }));

    EXPECT_EQ(song->data.data_inner_version, 1);
    EXPECT_EQ(column("data_inner_version"), "1");
    // The downloaded archive's sounds are recorded, the compiled charts are not, which matches the
    // way the old version was set up.
    EXPECT_EQ(recorded(MusicDB::ZIP_MUSIC_DATA, SONG, 1),
              (std::vector<std::string>{"16.mp3", "16T.mp3"}));
    EXPECT_TRUE(recorded(MusicDB::ZIP_MUSIC_DATA, SONG, 0).empty());
    EXPECT_TRUE(fs::exists(w_ / "16.mp3"));
    EXPECT_FALSE(fs::exists(w_ / "16_old.mp3"));
    // New and old charts have the same names, so existence proves nothing and the content has to
    // differ as well.
    for (const auto& c : charts()) {
        ASSERT_TRUE(fs::exists(w_ / c)) << c;
        EXPECT_NE(readFile(w_ / c), "old chart") << c;
    }
    // The data brings its own accompaniment; the downloads and the staging go.
    EXPECT_FALSE(fs::exists(w_ / "16_sample.mp3"));
    EXPECT_EQ(column("sample_inner_version"), "-1");
    EXPECT_FALSE(fs::exists(w_ / "music16_data.zip"));
    EXPECT_FALSE(fs::exists(w_ / "music16_score.json"));
    EXPECT_TRUE(tree(w_ / "temp").empty());
    EXPECT_FLOAT_EQ(song->getMusicDataProgress(), 1.f);
    // ASSERT, because front() and back() must not be called on an empty list.
    ASSERT_FALSE(recorder_->seen.empty());
    EXPECT_EQ(recorder_->seen.front(), ShopMusic::NOTIFY_DATA_INSTALL_STARTED);
    EXPECT_EQ(recorder_->seen.back(), ShopMusic::NOTIFY_DATA_INSTALL_ENDED);
    // Only a lower bound, since the number of progress notices depends on how the download falls
    // into frames. The end, in contrast, must come exactly once.
    EXPECT_GE(recorder_->count(ShopMusic::NOTIFY_DATA_INSTALL_PROGRESS), 2);
    EXPECT_EQ(recorder_->count(ShopMusic::NOTIFY_DATA_INSTALL_ENDED), 1);
    // Installed version 1 equals the offered version 1, so there is nothing to fetch.
    EXPECT_FALSE(song->downloadMusicData());  // the latest is installed

    recorder_->seen.clear();
    // Deletion completes within the call, so no drive() is needed before the checks.
    ASSERT_TRUE(song->deleteMusicData());
    EXPECT_EQ(recorder_->seen, (std::vector<int>{ShopMusic::NOTIFY_DATA_DELETED}));
    EXPECT_EQ(song->data.data_inner_version, -1);
    EXPECT_EQ(column("data_inner_version"), "-1");
    EXPECT_TRUE(recorded(MusicDB::ZIP_MUSIC_DATA, SONG, 1).empty());
    for (const auto& f : {"16.mp3", "16T.mp3"}) {
        EXPECT_FALSE(fs::exists(w_ / f)) << f;
    }
    // The charts have no records, so a deletion that followed the recorded names alone would leave
    // them behind.
    for (const auto& c : charts()) {
        EXPECT_FALSE(fs::exists(w_ / c)) << c;
    }
    recorder_->seen.clear();
    // With nothing installed the call is refused, and a refused call must not send a notification.
    EXPECT_FALSE(song->deleteMusicData());
    EXPECT_TRUE(recorder_->seen.empty());
}

TEST_F(ContentInstallTest, AFailedOrCancelledDataInstallKeepsThePreviousVersion) {
    struct S_CASE {
        const char* label;
        std::function<void(ShopMusic*)> arrange;
        bool notice;  // the disconnection notice is raised
    };
    // A second server breaks off this one archive. The chart still comes from the first server, so
    // in that case only the archive fails.
    DevServerProcess cutting({"--mode", "/zips/iPhone/music16_data.zip=cut"});
    ASSERT_TRUE(cutting.ready());
    // The order matters: stopping the server is final for this test, so every case that needs it
    // comes earlier. The cancelled case may follow because none of its jobs gets to run.
    const std::vector<S_CASE> cases = {
        // The archive arrives, the chart does not: half a song is no song.
        {"the chart is missing",
         [&](ShopMusic* s) { s->data.scores_url = dev_->contentUrl() + "musics/none.json"; },
         false},
        {"the archive is no zip",
         [&](ShopMusic* s) { s->data.zip_url = dev_->contentUrl() + "musics/16_sample.mp3"; },
         false},
        // The connection breaks off half-way through the archive, as when
        // the server goes away mid-download: that is a lost connection too.
        {"the archive breaks off half-way",
         [&](ShopMusic* s) {
             s->data.zip_url = cutting.contentUrl() + "zips/iPhone/music16_data.zip";
         },
         true},
        {"the server is stopped", [&](ShopMusic*) { dev_->stop(); }, true},
        {"the install is cancelled at once", [](ShopMusic*) {}, false},
    };
    ShopMusic* song = makeSong();
    installOldData();
    int notices = 0;
    // The notice is set for the class and not for one song, hence the check that it was raised for
    // the song under test.
    ShopMusic::setDisconnectionNotice([&](ShopMusic* s) {
        EXPECT_EQ(s, song);
        ++notices;
    });
    // Taken once for all cases. Each failure must lead back to this same state, so damage done by
    // one case also shows in the next.
    const auto before = tree(w_);
    for (const S_CASE& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases overwrite addresses in the song's data. This copy is put back at the end of
        // the round so that a bad address does not reach the next case.
        const ShopMusic::S_MUSIC_DATA record = song->data;
        c.arrange(song);
        recorder_->seen.clear();
        notices = 0;
        ASSERT_TRUE(song->downloadMusicData(true));
        // The case is recognised by the word "cancelled" in its label. Rewording the label would
        // silently turn it into an ordinary download.
        if (std::string(c.label).find("cancelled") != std::string::npos) {
            song->installCancel();
            EXPECT_FALSE(song->isInstallingMusicData());  // its jobs never started
        }
        ASSERT_TRUE(drive([&] { return !song->isInstallingMusicData(); }));
        // However the install ends, by failure, lost server or cancel, listeners get exactly one
        // end.
        EXPECT_EQ(recorder_->count(ShopMusic::NOTIFY_DATA_INSTALL_ENDED), 1);
        EXPECT_EQ(notices, c.notice ? 1 : 0);
        // A missing chart or a broken archive arrives over a working connection and must not count
        // as a network failure. Only the cut download and the stopped server do.
        EXPECT_EQ(song->hasNetworkFailure(), c.notice);
        EXPECT_EQ(song->data.data_inner_version, 0);
        EXPECT_EQ(column("data_inner_version"), "0");
        EXPECT_EQ(recorded(MusicDB::ZIP_MUSIC_DATA, SONG, 0),
                  (std::vector<std::string>{"16_old.mp3"}));
        auto after = tree(w_);
        after.erase("temp");
        auto expected = before;
        expected.erase("temp");
        // The database file is left out because its bytes may change while its content does not;
        // the queries above check the content.
        after.erase("musics.db");
        expected.erase("musics.db");
        EXPECT_EQ(after, expected);
        EXPECT_TRUE(tree(w_ / "temp").empty());
        song->data = record;
    }
}

TEST_F(ContentInstallTest, SongImagesInstallWithProgressAndCancel) {
    ShopMusic* song = makeSong();

    // Cancelled before its jobs ran: ended at once, nothing installed.
    ASSERT_TRUE(song->downloadTexture());
    // No frame has run since the start, so the end has to be sent from within the cancel itself.
    // That is why both notifications are there without a drive().
    song->downloadTextureCancel();
    EXPECT_FALSE(song->isDownloadingTexture());
    EXPECT_EQ(recorder_->seen, (std::vector<int>{ShopMusic::NOTIFY_IMAGE_DOWNLOAD_STARTED,
                                                 ShopMusic::NOTIFY_IMAGE_DOWNLOAD_ENDED}));
    // The condition holds at once, so this is exactly one round: enough for a job that was wrongly
    // left in the queue to start and give itself away.
    ASSERT_TRUE(drive([] { return true; }));
    EXPECT_EQ(column("image_inner_version"), "-1");
    EXPECT_FALSE(fs::exists(w_ / "M16.plist"));

    // Cancelled while its download runs: its end is ignored.
    recorder_->seen.clear();
    ASSERT_TRUE(song->downloadTexture());
    auto* mgr = thread_worker::ThreadWorkerManager::shareObject();
    mgr->checkThread(0.f);  // the download starts on a worker
    song->downloadTextureCancel();
    // The cancel and the worker's finish can both lead to an end; together they may report only
    // one. The version and the files show that the downloaded result was not installed.
    ASSERT_TRUE(drive([&] { return !song->isDownloadingTexture(); }));
    EXPECT_EQ(recorder_->count(ShopMusic::NOTIFY_IMAGE_DOWNLOAD_ENDED), 1);
    EXPECT_EQ(song->data.image_inner_version, -1);
    EXPECT_FALSE(fs::exists(w_ / "M16.plist"));
    EXPECT_FALSE(fs::exists(w_ / "M16.plisttemp"));

    // And the whole download, once more after the cancels.
    recorder_->seen.clear();
    ASSERT_TRUE(song->downloadTexture());
    // The two cancels before must not have left the song in a state that blocks or spoils a normal
    // download.
    ASSERT_TRUE(drive([&] { return !song->isDownloadingTexture(); }));
    EXPECT_EQ(song->data.image_inner_version, 1);
    EXPECT_EQ(column("image_inner_version"), "1");
    EXPECT_EQ(recorded(MusicDB::ZIP_MUSIC_IMAGE, SONG, 1),
              (std::vector<std::string>{"M16.plist", "M16.png"}));
    EXPECT_TRUE(fs::exists(w_ / "M16.png"));
    EXPECT_FALSE(fs::exists(w_ / "M16.plisttemp"));
    EXPECT_TRUE(tree(w_ / "temp").empty());
    // The song has to see the new files without being created again.
    EXPECT_TRUE(song->hasTexture());
    EXPECT_FLOAT_EQ(song->getTextureProgress(), 1.f);
    EXPECT_GE(recorder_->count(ShopMusic::NOTIFY_IMAGE_PROGRESS), 2);
    EXPECT_EQ(recorder_->seen.back(), ShopMusic::NOTIFY_IMAGE_DOWNLOAD_ENDED);

    // The latest is installed: refused, and nothing sent.
    recorder_->seen.clear();
    EXPECT_FALSE(song->downloadTexture());
    EXPECT_TRUE(recorder_->seen.empty());

    // The latest is recorded but its files are gone: they come again.
    fs::remove(w_ / "M16.plist");
    fs::remove(w_ / "M16.png");
    engine::FileUtils::getInstance()->purgeCachedEntries();
    // A precondition for the next step: the song must notice that its files are gone although the
    // database still says version 1. The download is refused only if both version and files are in
    // order.
    ASSERT_FALSE(song->hasTexture());
    ASSERT_TRUE(song->downloadTexture());
    ASSERT_TRUE(drive([&] { return !song->isDownloadingTexture(); }));
    EXPECT_TRUE(song->hasTexture());
}

TEST_F(ContentInstallTest, TheSampleAccompanimentDownloadsAndIsDeleted) {
    ShopMusic* song = makeSong();
    ASSERT_TRUE(song->downloadSampleBGM());
    ASSERT_TRUE(drive([&] { return !song->isDownloadingSampleBGM(); }));
    // Compared byte for byte with the file the server offers, so a shortened download would not
    // pass.
    EXPECT_EQ(readFile(w_ / "16_sample.mp3"), served("musics/16_sample.mp3"));
    EXPECT_EQ(column("sample_inner_version"), "1");
    EXPECT_FALSE(song->downloadSampleBGM());
    // Two entries although the download was asked for twice: the refused second call sends
    // nothing.
    EXPECT_EQ(recorder_->seen, (std::vector<int>{ShopMusic::NOTIFY_SAMPLE_DOWNLOAD_STARTED,
                                                 ShopMusic::NOTIFY_SAMPLE_DOWNLOAD_ENDED}));
    song->deleteSampleBGM();
    EXPECT_FALSE(fs::exists(w_ / "16_sample.mp3"));
    EXPECT_EQ(column("sample_inner_version"), "-1");
}

// After an app update the package may hold an older chart than the download.
TEST_F(ContentInstallTest, ThePackagedDataNeverReplacesANewerDownload) {
    ShopMusic* song = makeSong();
    // The package offers version 3. It holds only the common archive and the chart, so the copy
    // must manage without an archive of the song's own.
    writeFile(pkg_ / "score16.json",
              readFile(TAPBAND_SOURCE_DIR "/tests/fixtures/charts/small.json"));  // version 3
    package("music16_common.zip", {{"16.mp3", "packaged sound"}});
    struct S_CASE {
        int installed;
        int expected;
    };
    // The packaged version 3 meets an installed 4 (newer, kept), 3 (equal, kept) and 2 (older,
    // replaced by 3).
    for (const S_CASE c : {S_CASE{4, 4}, S_CASE{3, 3}, S_CASE{2, 3}}) {
        SCOPED_TRACE(c.installed);
        installOldData();
        // installOldData() has just set everything to version 0. Version, records and song object
        // are now lifted to the version of this case, and the three must agree for the comparison
        // to mean anything.
        ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_MUSIC_DATA, SONG, c.installed));
        ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_MUSIC_DATA, SONG, c.installed, {"16_old.mp3"}));
        song->data.data_inner_version = c.installed;
        recorder_->seen.clear();
        song->copyMusicDataFromAssets();
        // Waits for the end notification itself, which works only because the list was cleared
        // before the copy started.
        ASSERT_TRUE(
            drive([&] { return recorder_->count(ShopMusic::NOTIFY_COPY_DATA_ENDED) == 1; }));
        EXPECT_EQ(song->data.data_inner_version, c.expected);
        EXPECT_EQ(column("data_inner_version"), std::to_string(c.expected));
        // Kept or replaced, the song has its packaged data or newer.
        EXPECT_TRUE(song->isCopyMusicDataSucceeded());
        const bool replaced = c.expected != c.installed;
        // The old sound exists exactly when the version was kept: true for 4 and 3, false for 2.
        // The records of the installed version follow the same rule in the next check.
        EXPECT_EQ(fs::exists(w_ / "16_old.mp3"), !replaced);
        EXPECT_EQ(recorded(MusicDB::ZIP_MUSIC_DATA, SONG, c.installed).empty(), replaced);
        if (replaced) {
            EXPECT_EQ(readFile(w_ / "16.mp3"), "packaged sound");
            EXPECT_EQ(recorded(MusicDB::ZIP_MUSIC_DATA, SONG, 3),
                      (std::vector<std::string>{"16.mp3"}));
        }
        EXPECT_TRUE(tree(w_ / "temp").empty());
    }
    // Without its packaged chart the copy fails and says so.
    fs::remove(pkg_ / "score16.json");
    // Version 2 is older than the package's 3, as in the case that was replaced. The copy is
    // therefore wanted, and the missing chart is what makes it fail.
    song->data.data_inner_version = 2;
    recorder_->seen.clear();
    song->copyMusicDataFromAssets();
    ASSERT_TRUE(drive([&] { return recorder_->count(ShopMusic::NOTIFY_COPY_DATA_ENDED) == 1; }));
    EXPECT_FALSE(song->isCopyMusicDataSucceeded());
}

TEST_F(ContentInstallTest, GenreImagesReplaceTheOlderVersion) {
    // The genre is offered at image version 1 with version 0 installed, and the record passed to
    // the genre object further down repeats these values.
    query(
        "insert into genres(id,name,image_url,image_version,image_inner_version) "
        "values(1,'g','',1,0)");
    // The new archive also brings this name, so its content must change, while 1_old.png has no
    // successor and must disappear.
    writeFile(w_ / "1_ground.png", "old ground");
    writeFile(w_ / "1_old.png", "old");
    ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_GENRE_IMAGE, 1, 0, {"1_old.png", "1_ground.png"}));
    music_select::ShopGenre::S_GENRE_DATA r;
    r.id = 1;
    r.image_url = dev_->contentUrl() + "zips/iPhone/1_genre.zip";
    r.image_version = 1;
    r.image_inner_version = 0;
    // The RefPtr holds the created object over the frames that drive() runs.
    engine::RefPtr<music_select::ShopGenre> genre(music_select::ShopGenre::create(r));
    ASSERT_TRUE(genre->downloadTexture());
    ASSERT_TRUE(drive([&] { return !genre->isDownloadingTexture(); }));
    EXPECT_EQ(genre->data.image_inner_version, 1);
    EXPECT_EQ(query("select image_inner_version from genres where id=1"), "1");
    EXPECT_FALSE(fs::exists(w_ / "1_old.png"));
    EXPECT_NE(readFile(w_ / "1_ground.png"), "old ground");
    EXPECT_TRUE(genre->hasTexture(music_select::ShopGenre::TEXTURE_HOME));
    EXPECT_TRUE(recorded(MusicDB::ZIP_GENRE_IMAGE, 1, 0).empty());
    // The names in the archive are not fixed here; it is enough that the new version has records
    // by which it can be removed later.
    EXPECT_FALSE(recorded(MusicDB::ZIP_GENRE_IMAGE, 1, 1).empty());
    EXPECT_FALSE(fs::exists(w_ / "1_genre.ziptemp"));
    EXPECT_FALSE(genre->downloadTexture());
}

// Sets up two instruments on the content server, one with an installed version and one without,
// and observes the shared manager that downloads them in bulk.
class InstrumentInstallTest : public ContentInstallTest {
protected:
    // Instrument 1 gets the given installed version and instrument 2 stays at -1. Both are offered
    // at version 1, so with 0 passed in both are due for download.
    void listInstruments(int firstInstalled) {
        std::vector<InstrumentModel::S_INSTRUMENT_DATA*> list;
        for (int id : {1, 2}) {
            auto* r = new InstrumentModel::S_INSTRUMENT_DATA();
            r->id = id;
            r->version = 1;
            r->data_url =
                dev_->contentUrl() + "zips/iPhone/instrument" + std::to_string(id) + "_data.zip";
            list.push_back(r);
        }
        // The rows have to exist before a version can be written to instrument 1. The version then
        // goes into the list and the database alike, so that the manager starts from what is
        // stored.
        ASSERT_TRUE(db()->margeInst(list));
        list[0]->inner_version = firstInstalled;
        ASSERT_TRUE(db()->updateVersion(MusicDB::VERSION_INSTRUMENT, 1, firstInstalled));
        InstrumentManager::getInstance()->updateList(list);
        // The records belong to this helper and end here, so the manager must not depend on these
        // pointers after updateList() returns.
        for (auto* r : list) {
            delete r;
        }
        InstrumentManager::getInstance()->addObserver(recorder_, &Recorder::onManager);
    }
    std::string innerVersion(int id) {
        return query("select inner_version from instruments where id=" + std::to_string(id));
    }
};

TEST_F(InstrumentInstallTest, TheBulkDownloadInstallsEveryNewerInstrumentWithProgress) {
    listInstruments(0);
    writeFile(w_ / "I1_old.mp3", "old");
    ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_INSTRUMENT, 1, 0, {"I1_old.mp3"}));
    auto* manager = InstrumentManager::getInstance();
    EXPECT_EQ(manager->getIDList(), (std::vector<int>{1, 2}));
    manager->downloadData();
    ASSERT_TRUE(drive([&] { return !manager->isDownloading(); }));
    // Two instruments are due, so there are two progress notices and then one end.
    EXPECT_EQ(recorder_->seen, (std::vector<int>{InstrumentManager::NOTIFY_DOWNLOAD_PROGRESS,
                                                 InstrumentManager::NOTIFY_DOWNLOAD_PROGRESS,
                                                 InstrumentManager::NOTIFY_DOWNLOAD_ENDED}));
    // The notices find 0.25, then 0.5, and the end still finds 0.5: the value does not jump to 1
    // when the bulk download finishes. Comparing floats exactly works here because quarters and
    // halves have exact binary forms.
    EXPECT_EQ(recorder_->progress, (std::vector<float>{0.25f, 0.5f, 0.5f}));
    EXPECT_EQ(innerVersion(1), "1");
    EXPECT_EQ(innerVersion(2), "1");
    // The manager's own instrument must be up to date as well, not just the database row.
    EXPECT_EQ(manager->getInstrument(2)->data.inner_version, 1);
    EXPECT_FALSE(fs::exists(w_ / "I1_old.mp3"));
    EXPECT_TRUE(fs::exists(w_ / "I1_G6.mp3"));
    EXPECT_TRUE(tree(w_ / "temp").empty());

    // Nothing newer: the end at once.
    recorder_->seen.clear();
    manager->downloadData();
    // Sent within the call itself, without a frame in between, so a waiting screen is not left
    // without an end.
    EXPECT_EQ(recorder_->seen, (std::vector<int>{InstrumentManager::NOTIFY_DOWNLOAD_ENDED}));
}

TEST_F(InstrumentInstallTest, WithoutTheServerTheInstalledInstrumentStays) {
    listInstruments(0);
    writeFile(w_ / "I1_old.mp3", "old");
    ASSERT_TRUE(db()->addZipFiles(MusicDB::ZIP_INSTRUMENT, 1, 0, {"I1_old.mp3"}));
    // Stopped only after the instruments are listed, because their addresses are built from the
    // running server.
    dev_->stop();
    auto* manager = InstrumentManager::getInstance();
    manager->downloadData();
    ASSERT_TRUE(drive([&] { return !manager->isDownloading(); }));
    ASSERT_FALSE(recorder_->seen.empty());
    // Lost connections have an end value of their own, so that a listener can tell them from a
    // finished download. Progress notices may come before it, which is why only the last entry is
    // checked.
    EXPECT_EQ(recorder_->seen.back(), InstrumentManager::NOTIFY_DOWNLOAD_ENDED_NO_NETWORK);
    EXPECT_EQ(innerVersion(1), "0");
    // Instrument 2 was never installed and must not look installed after a failed attempt.
    EXPECT_EQ(innerVersion(2), "-1");
    EXPECT_EQ(readFile(w_ / "I1_old.mp3"), "old");
    EXPECT_TRUE(tree(w_ / "temp").empty());
}

TEST_F(ContentInstallTest, AddOnPacksDownloadOnceAndAgainAfterAVersionChange) {
    auto* bgm = common::AdditionalBGM::getInstance();
    auto* pads = common::AdditionalPanel::getInstance();
    // The packs are singletons, so this also makes sure that no state of another test is still in
    // them.
    EXPECT_EQ(bgm->getInstalledVersion(), -1);
    // The two packs take their address differently: the music pack is given a full URL, the panel
    // pack a bare file name that it completes with the content server's base.
    bgm->setServerVersion(1, dev_->contentUrl() + "zips/bgm_1.zip");
    pads->setServerVersion(1, "Panel_Init_1.zip");
    EXPECT_EQ(pads->getUrl(), dev_->contentUrl() + "zips/iPhone/Panel_Init_1.zip");
    // The first round downloads version 1 of both packs. In the second the installed version
    // equals the server's, so the calls must end without a request, and the log shows 1 for each
    // archive and not 2.
    for (int round = 0; round < 2; ++round) {
        bgm->download();
        pads->download();
        ASSERT_TRUE(drive([&] { return !bgm->isDownloading() && !pads->isDownloading(); }));
    }
    EXPECT_EQ(requests("bgm_1.zip"), 1);
    EXPECT_EQ(requests("Panel_Init_1.zip"), 1);
    auto* store = engine::UserDefault::getInstance();
    // Read from the store and not from the object, since this is what a later start of the game
    // finds. The default of -1 keeps a missing key from passing as version 1.
    EXPECT_EQ(store->getIntegerForKey(common::AdditionalBGM::VERSION_KEY, -1), 1);
    EXPECT_EQ(store->getIntegerForKey(common::AdditionalPanel::VERSION_KEY, -1), 1);
    EXPECT_FALSE(fs::exists(w_ / "bgm_1.zip"));
    EXPECT_TRUE(tree(w_ / "temp").empty());
    auto files = tree(w_);
    // One file with the panel prefix is enough to show that the pack was unpacked into the
    // writable directory, whatever else it holds.
    EXPECT_TRUE(std::any_of(files.begin(), files.end(),
                            [](const auto& f) { return f.first.rfind("panel_", 0) == 0; }));

    // A failed download of a new version keeps the old one recorded.
    bgm->setServerVersion(2, dev_->contentUrl() + "zips/none.zip");
    bgm->download();
    ASSERT_TRUE(drive([&] { return !bgm->isDownloading(); }));
    // The offered version is already 2, but the installed one may only follow after a complete
    // install, so that the next download() tries again.
    EXPECT_EQ(bgm->getInstalledVersion(), 1);
    EXPECT_EQ(store->getIntegerForKey(common::AdditionalBGM::VERSION_KEY, -1), 1);

    bgm->setServerVersion(2, dev_->contentUrl() + "zips/bgm_1.zip");
    bgm->download();
    ASSERT_TRUE(drive([&] { return !bgm->isDownloading(); }));
    // The same archive is now offered as version 2. The count goes from 1 to 2, which shows that
    // the version number decides about a download and not the file name.
    EXPECT_EQ(requests("bgm_1.zip"), 2);
    EXPECT_EQ(bgm->getInstalledVersion(), 2);
}

}  // namespace
