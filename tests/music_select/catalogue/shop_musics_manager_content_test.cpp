// The catalogue manager with the items doing their own installs: the first
// start copying the packaged pictures of the real content, a later start
// finding them installed, and the icon refresh downloading from the
// devserver with its progress.

#include <filesystem>
#include <map>
#include <string>

#include "app/transition/ResorutionManager.h"
#include "engine/base/ref.h"
#include "engine/platform/file_utils.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "server/CreateURL.h"
#include "server/ServerReply.h"
#include "server/ServerSettings.h"
#include "tests/music_select/catalogue/catalogue_fixture.h"
#include "tests/support/dev_server_process.h"
#include "thread_worker/DownloadJsonRequest.h"

namespace {

namespace fs = std::filesystem;
using catalogue_test::Notes;
using music_select::ShopMusicsManager;
using tapband_test::DevServerProcess;
using util::CreateURL;
using N = ShopMusicsManager;

class CatalogueContentTest : public catalogue_test::CatalogueTest {
protected:
    void SetUp() override {
        catalogue_test::CatalogueTest::SetUp();
        // The real package, searched as the game searches it.
        auto* files = engine::FileUtils::getInstance();
        files->setPackageRoot(TAPBAND_PACKAGE_DIR "/");
        files->setSearchPaths({w(), "musics", "images", "SE", "splash", "string", "only_android"});
        ResorutionManager::getInstance()->decideType(engine::Size(384, 683));
        fresh();
    }
    // A manager as a new start has it: the items' own installs.
    void fresh() {
        ShopMusicsManager::reset();
        manager()->addObserver(notes_, static_cast<ShopMusicsManager::Callback>(&Notes::on));
        notes_->seen.clear();
    }
    // Polls until the notification arrived (jobs may queue further jobs).
    bool waitFor(int type) {
        auto* jobs = thread_worker::ThreadWorkerManager::shareObject();
        for (int round = 0; round < 400 && notes_->count(type) == 0; ++round) {
            jobs->checkThread(0.f);
            jobs->waitUntilAnyEnded();
        }
        return notes_->count(type) > 0;
    }
};

TEST_F(CatalogueContentTest, FirstStartCopiesEveryPackagedPictureAndALaterStartKeepsThem) {
    manager()->loadMusicListFromAsset();
    ASSERT_TRUE(waitFor(N::NOTIFY_ASSET_COPY_ENDED));
    EXPECT_EQ(notes_->count(N::NOTIFY_ASSET_LIST_FAILED), 0);
    ASSERT_EQ(manager()->getMusicMap().size(), 18u);
    EXPECT_EQ(manager()->getGenreOrder(), (std::vector<int>{1, 2, 3, 4}));
    // A song without packaged pictures counts as copied too (a missing
    // packaged archive is no failure); its cell downloads them when shown.
    int copied = 0;
    for (const auto& [id, music] : manager()->getMusicMap()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(music->data.image_inner_version, music->data.image_version);
        const bool packaged = fs::exists(fs::path(TAPBAND_PACKAGE_DIR) / "musics" / "iPhone" /
                                         ("musicIcon" + std::to_string(id) + ".zip"));
        EXPECT_EQ(fs::exists(w_ / music->getPlistFileName()), packaged);
        copied += packaged ? 1 : 0;
    }
    EXPECT_GE(copied, 4);
    for (int genre : {1, 2, 3, 4}) {
        EXPECT_EQ(manager()->getGenre(genre)->data.image_inner_version, 1) << genre;
    }
    EXPECT_EQ(query("select count(*) from musics where image_inner_version=image_version"), "18");
    // The instruments went to their manager.
    EXPECT_EQ(query("select count(*) from instrument_use"), "5");

    fresh();
    manager()->loadMusicListFromDB();
    ASSERT_TRUE(waitFor(N::NOTIFY_DB_LOAD_ENDED));
    ASSERT_EQ(manager()->getMusicMap().size(), 18u);
    EXPECT_EQ(manager()->getMusic(16)->data.image_inner_version,
              manager()->getMusic(16)->data.image_version);
    // Nothing of the songs' pictures is left to download.
    manager()->donwloadIcons();
    EXPECT_EQ(notes_->count(N::NOTIFY_ICON_PROGRESS), 0);
    EXPECT_EQ(notes_->count(N::NOTIFY_ICON_ENDED), 1);
}

TEST_F(CatalogueContentTest, IconRefreshDownloadsTheShopListsPicturesWithProgress) {
    if (!DevServerProcess::available()) {
        GTEST_SKIP() << "this build has no devserver";
    }
    DevServerProcess dev;
    ASSERT_TRUE(dev.ready());
    std::string error;
    ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(server::ServerSettings::BASE_API,
                                                             dev.apiUrl(), error))
        << error;
    std::string url;
    const std::map<std::string, std::string> udid{{"udid", "device-icons"}};
    ASSERT_TRUE(CreateURL::getInstance()->createURL(url, CreateURL::API_USERS_ADD, &udid));
    engine::RefPtr<thread_worker::DownloadJsonRequest> add(
        thread_worker::DownloadJsonRequest::create());
    add->setUrl(url);
    add->setSucceed(add->ThreadExecute());
    std::string user;
    const picojson::object* reply = server::acceptedReply(add.get());
    ASSERT_TRUE(reply && server::readString(*reply, "user_id", user));
    CreateURL::getInstance()->setUserID(user.c_str(), "device-icons");

    // A device whose first start copied nothing: the server's list names
    // every picture, none is installed.
    manager()->downloadShopList();
    ASSERT_TRUE(waitFor(N::NOTIFY_SHOP_LIST_DOWNLOADED));
    manager()->saveMusicListFromDownload();
    ASSERT_TRUE(waitFor(N::NOTIFY_SHOP_LIST_SAVE_ENDED));
    ASSERT_EQ(manager()->getMusicMap().size(), 18u);

    std::vector<float> progress;
    struct Progress : engine::Ref {
        int on(ShopMusicsManager* m, ShopMusicsManager::NOTIFICATION_TYPE type) {
            if (type == ShopMusicsManager::NOTIFY_ICON_PROGRESS) {
                seen->push_back(m->getDownloadIconProgress());
            }
            return 0;
        }
        std::vector<float>* seen = nullptr;
    };
    auto* watcher = new Progress();
    watcher->seen = &progress;
    manager()->addObserver(watcher, static_cast<ShopMusicsManager::Callback>(&Progress::on));
    manager()->donwloadIcons();
    EXPECT_TRUE(waitFor(N::NOTIFY_ICON_ENDED));
    manager()->deleteObserver(watcher);
    watcher->release();

    ASSERT_GE(progress.size(), 2u);
    EXPECT_FLOAT_EQ(progress.front(), 0.f);
    EXPECT_FLOAT_EQ(progress.back(), 1.f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_FLOAT_EQ(manager()->getDownloadIconProgress(), 1.f);
    // Songs and genres alike.
    EXPECT_EQ(query("select count(*) from genres where image_inner_version=image_version"), "4");
    for (const auto& [id, music] : manager()->getMusicMap()) {
        SCOPED_TRACE(id);
        EXPECT_EQ(music->data.image_inner_version, music->data.image_version);
        EXPECT_TRUE(fs::exists(w_ / music->getPlistFileName()));
    }
}

}  // namespace
