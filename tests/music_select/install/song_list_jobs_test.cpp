// The song-list jobs: a list file read and parsed, handed on to the merge as
// the catalogue manager does, and loaded back; a failed load or merge
// changes nothing stored.

#include "music_select/install/LoadMusicListRequest.h"
#include "music_select/install/SaveMusicListRequest.h"
#include "tests/music_select/install/install_fixture.h"

namespace {

namespace fs = std::filesystem;
using install_test::writeFile;
using music_select::LoadMusicListRequest;
using music_select::ParseMusicListJson;
using music_select::SaveMusicListRequest;

// Tests of the load and save jobs against a real database file. The helpers only build jobs:
// nothing runs until a test passes the job to run() or queues it itself. stored() is the snapshot
// that tests compare before and after a merge that must fail.
class SongListJobsTest : public install_test::InstallTest {
protected:
    // Each call writes the same list.json in the writable directory, so run one job before
    // building the next.
    LoadMusicListRequest* loadJob(const std::string& text) {
        writeFile(w_ / "list.json", text);
        auto* job = LoadMusicListRequest::create(1);
        EXPECT_TRUE(job->setJsonFile((w_ / "list.json").string()));
        return job;
    }
    // The job takes ownership of the parser. Pass null for MODE_LOAD, where the job fills a parser
    // of its own, or to see a merge refuse to run without one.
    SaveMusicListRequest* saveJob(int mode, std::unique_ptr<ParseMusicListJson> parser) {
        auto* job = SaveMusicListRequest::create();
        job->mode = mode;
        job->setParser(std::move(parser));
        return job;
    }
    // Parses on the test's own thread, with no file and no job. A failed parse is reported with
    // the parser's error but the parser is still returned, since a fatal assertion cannot be used
    // in a function that returns a value.
    std::unique_ptr<ParseMusicListJson> parsed(const std::string& text) {
        auto p = std::make_unique<ParseMusicListJson>(1);
        EXPECT_TRUE(p->parseText(text)) << p->getError();
        return p;
    }
    // What a merge writes, as one string per table.
    std::string stored() {
        // Rows are joined by commas and tables by bars, so a difference shows which table changed:
        // instrument 1 at version 5 reads 1:5 in the fourth part.
        return query("select group_concat(id||':'||name||':'||genre, ',') from musics") + "|" +
               query("select group_concat(genre||':'||music, ',') from genre_music") + "|" +
               query("select group_concat(id||':'||sort, ',') from genre_sort") + "|" +
               query("select group_concat(id||':'||version, ',') from instruments") + "|" +
               query("select group_concat(id, ',') from instrument_use");
    }
};

// The first start: the load's end callback moves its parser into a merge
// job, which the dispatcher runs on a later poll; a later start loads it all
// back from the database.
TEST_F(SongListJobsTest, AListLoadedMergedAndReadBack) {
    // Holds the results of both jobs and is the callback target of both, so it has to outlive
    // them. The test queues its jobs by hand because run() would replace this callback with the
    // fixture's Owner.
    struct Chain : engine::Ref {
        int onLoaded(thread_worker::ThreadJob* job) {
            auto* load = static_cast<LoadMusicListRequest*>(job);
            loaded = job->isSucceed();
            if (loaded) {
                // Set only when the load succeeded. The extra reference keeps the merge job valid
                // until the test releases it at the end.
                save = SaveMusicListRequest::create();
                save->retain();
                save->mode = SaveMusicListRequest::MODE_MERGE_ALL;
                // The parser moves from one job to the other without a copy, which leaves the load
                // job with none; the test checks that below.
                save->setParser(load->takeParser());
                save->setEndCallback(this, &Chain::onSaved);
                thread_worker::ThreadWorkerManager::shareObject()->addJobRequest(save);
            }
            return 0;
        }
        int onSaved(thread_worker::ThreadJob* job) {
            saved = job->isSucceed();
            return 0;
        }
        bool loaded = false;
        bool saved = false;
        SaveMusicListRequest* save = nullptr;
    };
    auto* chain = new Chain();
    LoadMusicListRequest* load = loadJob(db_test::songList(6, "first"));
    load->setEndCallback(chain, &Chain::onLoaded);
    auto* mgr = thread_worker::ThreadWorkerManager::shareObject();
    // Our own reference, so that the job can still be asked for its parser after the dispatcher is
    // done with it.
    load->retain();
    mgr->addJobRequest(load);
    mgr->checkThread(0.f);
    mgr->waitUntilSettled();
    mgr->checkThread(0.f);  // the load ends, the merge is queued
    // Has to stop the test on failure: without a successful load there is no merge job, and the
    // release of chain->save below would go through a null pointer.
    ASSERT_TRUE(chain->loaded);
    EXPECT_EQ(load->getParser(), nullptr);  // taken over
    mgr->checkThread(0.f);                  // the merge starts
    mgr->waitUntilSettled();
    mgr->checkThread(0.f);
    EXPECT_TRUE(chain->saved);
    EXPECT_EQ(query("select count(*) from musics"), "6");
    EXPECT_EQ(query("select group_concat(id) from instrument_use"), "1");
    // The jobs go before the chain, which they were given as callback target.
    chain->save->release();
    load->release();
    chain->release();

    // Marks one of the six songs as the player's own. The load returns such ids beside the parser,
    // not inside it.
    ASSERT_TRUE(db()->addMyMusic(4));
    SaveMusicListRequest* back = saveJob(SaveMusicListRequest::MODE_LOAD, nullptr);
    ASSERT_TRUE(run(back));
    ASSERT_NE(back->getParser(), nullptr);
    EXPECT_EQ(back->getParser()->musics.size(), 6u);
    EXPECT_EQ(back->getParser()->genres.size(), 3u);
    EXPECT_EQ(back->getParser()->instruments.size(), 1u);
    EXPECT_EQ(back->getMyMusicIds(), std::vector<int>{4});
}

// A failed load still has a parser object, but one with no songs, shelves or instruments, so that
// a half-read list cannot be taken for a whole one.
TEST_F(SongListJobsTest, ABadListFileFailsWithAnEmptyParser) {
    const std::string good = db_test::songList(3, "x");
    // The cases fail at different depths: nothing to read, a document cut two characters short,
    // valid JSON without the instruments key, and a complete list followed by a second value. In
    // the last one a parser that fills as it reads already has three songs when the fault appears.
    const std::vector<std::pair<std::string, const char*>> cases = {
        {"", "an empty file"},
        {good.substr(0, good.size() - 2), "a syntax error"},
        {"{\"musics\":[],\"genres\":[],\"shelf\":{}}", "no instruments"},
        {good + " []", "something after the document"},
    };
    for (const auto& [text, label] : cases) {
        SCOPED_TRACE(label);
        LoadMusicListRequest* job = loadJob(text);
        EXPECT_FALSE(run(job));
        ASSERT_NE(job->getParser(), nullptr);
        EXPECT_TRUE(job->getParser()->musics.empty());
        EXPECT_TRUE(job->getParser()->genres.empty());
        EXPECT_TRUE(job->getParser()->instruments.empty());
    }
    auto* missing = LoadMusicListRequest::create(1);
    // A path with no file behind it is accepted here; the failure comes when the job runs.
    ASSERT_TRUE(missing->setJsonFile((w_ / "nowhere.json").string()));
    EXPECT_FALSE(run(missing));
}

// Whatever goes wrong, the catalogue stored before is the one stored after.
TEST_F(SongListJobsTest, AFailedMergeStoresNothingOfTheList) {
    ASSERT_TRUE(
        run(saveJob(SaveMusicListRequest::MODE_MERGE_ALL, parsed(db_test::songList(4, "stored")))));
    const std::string before = stored();
    // Guards the comparisons below: if the first merge had stored nothing, equal snapshots would
    // prove nothing.
    ASSERT_NE(before.find("stored"), std::string::npos);
    const std::string next = db_test::songList(6, "next", 1);

    struct S_CASE {
        int mode;
        bool parser;
        const char* label;
    };
    // Each case has one thing wrong: the first two pair a good parser with a mode that merges
    // nothing, the third a good mode with no parser.
    for (const S_CASE& c : std::vector<S_CASE>{
             {SaveMusicListRequest::MODE_NONE, true, "mode 4 does nothing"},
             {7, true, "an unknown mode"},
             {SaveMusicListRequest::MODE_MERGE_ALL, false, "no parser"},
         }) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(run(saveJob(c.mode, c.parser ? parsed(next) : nullptr)));
        EXPECT_EQ(stored(), before);
    }
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        // A parser whose parse failed holds nothing; merging it would empty
        // the shelves.
        auto failed = std::make_unique<ParseMusicListJson>(1);
        // Unlike the case without a parser, the job gets a real object here, so a check for null
        // is not enough to refuse it.
        EXPECT_FALSE(failed->parseText("{"));
        EXPECT_FALSE(run(saveJob(mode, std::move(failed))));
        EXPECT_EQ(stored(), before);
    }

    // The songs merge, then the instruments fail: neither is kept.
    query(
        "create trigger no_use before insert on instrument_use "
        "begin select raise(abort,'refused'); end");
    // The trigger is stored in the database file, so it also stops inserts made through the job's
    // own connection. The unchanged snapshot shows that the song tables were rolled back too.
    EXPECT_FALSE(run(saveJob(SaveMusicListRequest::MODE_MERGE_ALL, parsed(next))));
    EXPECT_EQ(stored(), before);
    query("drop trigger no_use");
    // The same list goes in whole once nothing is in the way.
    ASSERT_TRUE(run(saveJob(SaveMusicListRequest::MODE_MERGE_ALL, parsed(next))));
    // The stored list had four songs, so a sixth one named "next" can only come from this merge.
    EXPECT_NE(stored().find("song 6 next"), std::string::npos);
}

// Merges the same second list twice, first its instruments and then its songs and shelves, and
// checks each time that the other part kept its old values.
TEST_F(SongListJobsTest, EachMergeModeWritesOnlyItsPart) {
    ASSERT_TRUE(
        run(saveJob(SaveMusicListRequest::MODE_MERGE_ALL, parsed(db_test::songList(3, "a")))));
    // The next list has another instrument version.
    std::string next = db_test::songList(3, "b");
    // If the generated list no longer had this text, find() would return npos and replace() would
    // throw, so the test cannot go on with an unchanged version.
    const std::string inst = "{\"id\":1,\"resource_version\":1";
    next.replace(next.find(inst), inst.size(), "{\"id\":1,\"resource_version\":5");
    const std::string songs = query("select group_concat(name) from musics");
    ASSERT_TRUE(run(saveJob(SaveMusicListRequest::MODE_MERGE_INSTRUMENT, parsed(next))));
    EXPECT_EQ(query("select version from instruments where id=1"), "5");
    EXPECT_EQ(query("select group_concat(name) from musics"), songs);

    // Puts the version back from 5 to 1, so that a song merge which also wrote instruments would
    // show as 5 again. An update returns no rows, hence the empty result.
    ASSERT_TRUE(query("update instruments set version=1") == "");
    ASSERT_TRUE(run(saveJob(SaveMusicListRequest::MODE_MERGE_MUSIC_GENRE, parsed(next))));
    EXPECT_NE(query("select group_concat(name) from musics").find("song 1 b"), std::string::npos);
    EXPECT_EQ(query("select version from instruments where id=1"), "1");
}

// One shelf row that points to song 999 fails the whole load; the row is not just skipped, and
// what was read with it is not handed out.
TEST_F(SongListJobsTest, ALoadThatFailsHandsNothingOn) {
    ASSERT_TRUE(
        run(saveJob(SaveMusicListRequest::MODE_MERGE_ALL, parsed(db_test::songList(3, "a")))));
    // Gives the player's own list an entry, so that its being empty after the load is due to the
    // failure.
    ASSERT_TRUE(db()->addMyMusic(2));
    // A shelf naming a song the database does not hold.
    query("insert into genre_music(genre,sort,music) values(1,9,999)");
    SaveMusicListRequest* job = saveJob(SaveMusicListRequest::MODE_LOAD, nullptr);
    EXPECT_FALSE(run(job));
    ASSERT_NE(job->getParser(), nullptr);
    EXPECT_TRUE(job->getParser()->musics.empty());
    EXPECT_TRUE(job->getParser()->genres.empty());
    EXPECT_TRUE(job->getMyMusicIds().empty());
}

}  // namespace
