// The catalogue manager against the devserver: the shop list downloaded,
// held, then saved or discarded; failures that keep the catalogue; the
// result synchronisation in both directions.

#include <map>
#include <string>

#include "engine/base/ref.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "server/CreateURL.h"
#include "server/ServerReply.h"
#include "server/ServerSettings.h"
#include "tests/music_select/catalogue/catalogue_fixture.h"
#include "tests/support/dev_server_process.h"
#include "thread_worker/DownloadJsonRequest.h"

namespace {

using catalogue_test::listJson;
using music_select::ShopMusicsManager;
using tapband_test::DevServerProcess;
using util::CreateURL;
using N = ShopMusicsManager;

int occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

class CatalogueServerTest : public catalogue_test::CatalogueTest {
protected:
    void SetUp() override {
        catalogue_test::CatalogueTest::SetUp();
        if (!DevServerProcess::available()) {
            GTEST_SKIP() << "this build has no devserver";
        }
        // The catalogue of an earlier start: two songs on a genre the
        // server no longer lists; song 16 was played.
        storeList(listJson({{16, 5}, {1, 5}}, {{5, 1, {16, 1}}}, " old"));
        query("update musics set tap_result_1=1, game_result_1=3, hi_score_1=70 where id=16");
    }
    void pointAt(const DevServerProcess& dev) {
        std::string error;
        ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(server::ServerSettings::BASE_API,
                                                                 dev.apiUrl(), error))
            << error;
    }
    // Registers a device and returns the user id the server gave it.
    std::string registerWith(const DevServerProcess& dev, const std::string& udid) {
        pointAt(dev);
        std::string url;
        const std::map<std::string, std::string> values{{"udid", udid}};
        EXPECT_TRUE(CreateURL::getInstance()->createURL(url, CreateURL::API_USERS_ADD, &values));
        engine::RefPtr<thread_worker::DownloadJsonRequest> add(
            thread_worker::DownloadJsonRequest::create());
        add->setUrl(url);
        add->setSucceed(add->ThreadExecute());
        std::string userId;
        const picojson::object* reply = server::acceptedReply(add.get());
        EXPECT_TRUE(reply && server::readString(*reply, "user_id", userId));
        CreateURL::getInstance()->setUserID(userId.c_str(), udid.c_str());
        return userId;
    }
    void loadStored() {
        manager()->loadMusicListFromDB();
        drain();
        ASSERT_NE(manager()->getMusic(16), nullptr);
        notes_->seen.clear();
    }
};

TEST_F(CatalogueServerTest, TheShopListIsHeldUntilSavedThenMergedIntoTheCatalogue) {
    DevServerProcess dev;
    ASSERT_TRUE(dev.ready());
    registerWith(dev, "device-1");
    loadStored();

    manager()->downloadShopList();
    manager()->downloadShopList();  // one download at a time
    EXPECT_TRUE(manager()->isDownloadingShopList());
    drain();
    EXPECT_EQ(occurrences(dev.requestLog(), "/api/musics/list"), 1);
    EXPECT_NE(dev.requestLog().find("screen_size_w=384&screen_size_h=683"), std::string::npos)
        << dev.requestLog();
    EXPECT_EQ(notes_->seen, std::vector<int>{N::NOTIFY_SHOP_LIST_DOWNLOADED});
    EXPECT_FALSE(manager()->isDownloadingShopList());
    ASSERT_TRUE(manager()->hasDownloadedData());
    // Only the instruments are taken now; the songs wait for the save.
    EXPECT_EQ(installs_->instruments.size(), 5u);
    EXPECT_EQ(query("select count(*) from instrument_use"), "5");
    EXPECT_EQ(manager()->getMusic(52), nullptr);
    EXPECT_EQ(query("select count(*) from musics"), "2");
    EXPECT_EQ(order(), std::vector<int>{5});

    manager()->saveMusicListFromDownload();
    EXPECT_TRUE(manager()->isSavingShopList());
    drain();
    EXPECT_EQ(notes_->count(N::NOTIFY_SHOP_LIST_SAVE_ENDED), 1);
    EXPECT_FALSE(manager()->hasDownloadedData());
    EXPECT_EQ(manager()->getMusicMap().size(), 19u);  // 18 listed and song 1 of the old list
    EXPECT_EQ(order(), (std::vector<int>{1, 2, 3, 4}));
    // The dropped genre is no shelf any more but is still known.
    ASSERT_NE(manager()->getGenre(5), nullptr);
    // The played song keeps its results through the merge.
    EXPECT_EQ(manager()->getMusic(16)->data.tap_result[0], 1);
    EXPECT_EQ(manager()->getMusic(16)->data.game_result[0], 3);
    EXPECT_EQ(query("select tap_result_1||game_result_1||hi_score_1 from musics where id=16"),
              "1370");
    EXPECT_EQ(manager()->getMedalNum(N::MEDAL_SILVER), 1);

    // Downloaded again and discarded: a save then has nothing to do.
    manager()->downloadShopList();
    drain();
    ASSERT_TRUE(manager()->hasDownloadedData());
    manager()->deleteDownloadedData();
    notes_->seen.clear();
    manager()->saveMusicListFromDownload();
    EXPECT_EQ(notes_->seen, std::vector<int>{N::NOTIFY_SHOP_LIST_SAVE_ENDED});
    EXPECT_EQ(thread_worker::ThreadWorkerManager::shareObject()->getPendingCount(), 0u);
    EXPECT_FALSE(manager()->isSavingShopList());
}

TEST_F(CatalogueServerTest, AShopListThatDoesNotArriveKeepsTheCatalogue) {
    struct S_CASE {
        std::vector<std::string> options;
        bool registered;
        bool stopped;
        const char* label;
    };
    for (const S_CASE& c : std::vector<S_CASE>{
             {{}, false, false, "no user yet: no URL"},
             {{}, true, true, "the server is gone"},
             {{"--mode", "/api/musics/list=500"}, true, false, "a server error"},
             {{"--mode", "/api/musics/list=cut"}, true, false, "a cut body"},
         }) {
        SCOPED_TRACE(c.label);
        ShopMusicsManager::reset();
        CreateURL::reset();
        manager()->setItemInstalls(installs_);
        manager()->addObserver(
            notes_, static_cast<ShopMusicsManager::Callback>(&catalogue_test::Notes::on));
        DevServerProcess dev(c.options);
        ASSERT_TRUE(dev.ready());
        if (c.registered) {
            registerWith(dev, "device-2");
        } else {
            pointAt(dev);
        }
        loadStored();
        if (c.stopped) {
            dev.stop();
        }
        manager()->downloadShopList();
        drain();
        EXPECT_EQ(notes_->seen, std::vector<int>{N::NOTIFY_SHOP_LIST_DOWNLOAD_FAILED});
        EXPECT_FALSE(manager()->isDownloadingShopList());
        EXPECT_FALSE(manager()->hasDownloadedData());
        EXPECT_EQ(manager()->getMusicMap().size(), 2u);
        EXPECT_EQ(order(), std::vector<int>{5});
        EXPECT_EQ(query("select count(*) from instrument_use"), "1");
    }
}

TEST_F(CatalogueServerTest, ResultsGoUpToTheServerAndComeBackToAFreshDevice) {
    DevServerProcess dev;
    ASSERT_TRUE(dev.ready());
    const std::string user = registerWith(dev, "device-3");
    loadStored();
    // Song 1 holds a value that is no result: it goes as none, so the
    // server does not refuse the whole call.
    manager()->getMusic(1)->data.tap_result[1] = 9;
    manager()->synchroGameStatus();
    drain();
    EXPECT_EQ(notes_->seen, std::vector<int>{N::NOTIFY_SYNCHRO_ENDED});
    std::string log = dev.requestLog();
    ASSERT_EQ(occurrences(log, "update_game_status"), 1) << log;
    // Song 1 as nothing, song 16 with tap 1 and play 3 on easy, in id order.
    EXPECT_TRUE(log.find("status=1%2C0%2C0%2C0%2C16%2C13%2C0%2C0") != std::string::npos ||
                log.find("status=1,0,0,0,16,13,0,0") != std::string::npos)
        << log;

    // The same child on a device that has played nothing: the call goes
    // without a status and the server's results are taken.
    query("update musics set tap_result_1=0, game_result_1=0, hi_score_1=-1");
    ShopMusicsManager::reset();
    manager()->setItemInstalls(installs_);
    manager()->addObserver(notes_,
                           static_cast<ShopMusicsManager::Callback>(&catalogue_test::Notes::on));
    loadStored();
    EXPECT_EQ(manager()->getMedalNum(N::MEDAL_BRONZE), 0);
    manager()->synchroGameStatus();
    drain();
    EXPECT_EQ(notes_->seen, std::vector<int>{N::NOTIFY_SYNCHRO_ENDED});
    log = dev.requestLog();
    ASSERT_EQ(occurrences(log, "update_game_status"), 2) << log;
    const std::string second = log.substr(log.rfind("update_game_status"));
    EXPECT_EQ(second.substr(0, second.find('\n')).find("status="), std::string::npos) << second;
    EXPECT_EQ(manager()->getMusic(16)->data.tap_result[0], 1);
    EXPECT_EQ(manager()->getMusic(16)->data.game_result[0], 3);
    EXPECT_EQ(query("select tap_result_1||game_result_1 from musics where id=16"), "13");
    EXPECT_EQ(manager()->getMedalNum(N::MEDAL_BRONZE), 1);
    EXPECT_EQ(manager()->getMedalNum(N::MEDAL_SILVER), 1);

    // No server at all: the synchronisation still ends, nothing changes.
    dev.stop();
    notes_->seen.clear();
    manager()->synchroGameStatus();
    drain();
    EXPECT_EQ(notes_->seen, std::vector<int>{N::NOTIFY_SYNCHRO_ENDED});
    EXPECT_EQ(query("select tap_result_1||game_result_1 from musics where id=16"), "13");
}

}  // namespace
