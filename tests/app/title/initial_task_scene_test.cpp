// The start-up chain against the real catalogue manager and dispatcher, with
// the packaged copies ended by the test: what a first start stores, what a
// second start skips, and how the time limit ends a chain that waits.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/services/GameServices.h"
#include "app/title/InitialTask.h"
#include "engine/host/fake_host_bridge.h"
#include "engine/platform/user_default.h"
#include "server/ServerSettings.h"
#include "tests/music_select/catalogue/catalogue_fixture.h"

namespace {

using catalogue_test::listJson;
using music_select::ShopMusic;
using title::InitialTask;

class InitialTaskTest : public catalogue_test::CatalogueTest {
protected:
    void SetUp() override {
        catalogue_test::CatalogueTest::SetUp();
        host_ = std::make_shared<engine::FakeHostBridge>();
        host_->setStringResult("DeviceUtil", "getAppVersion", "2.0");
        engine::HostBridge::setCurrent(host_);
        // No server at all: every server step fails at once and goes on.
        std::string error;
        for (int b = 0; b < server::ServerSettings::BASE_NUM; ++b) {
            ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(
                static_cast<server::ServerSettings::BASE>(b), "", error));
        }
        // The chain waits at the notices until the test lets it go on.
        GameServices::current().downloadInformation = [this](std::function<void()> done) {
            ++informationRequests_;
            heldInformation_ = std::move(done);
        };
        GameServices::current().downloadAppLinks = [this](std::function<void()> done) {
            ++appLinkRequests_;
            done();
        };
        install_test::writeFile(pkg_ / "musics.json",
                                listJson({{16, 1}, {52, 1}, {53, 1}, {297, 1}, {9999, 1}},
                                         {{1, 10, {16, 52, 53, 297}}}));
    }
    void TearDown() override {
        InitialTask::deleteInstance();
        catalogue_test::CatalogueTest::TearDown();
    }

    InitialTask* task() { return InitialTask::getInstance(); }
    std::string storedVersion() {
        return engine::UserDefault::getInstance()->getStringForKey(InitialTask::APP_VERSION_KEY,
                                                                   "");
    }
    // Frames (with the jobs they poll) until pred holds; icon downloads end
    // as they start (there is no server to fail them).
    bool runUntil(const std::function<bool()>& pred, int frames = 200) {
        for (int i = 0; i < frames && !pred(); ++i) {
            for (int id : std::set<int>(installs_->musicImages)) {
                installs_->endMusicImage(id);
            }
            for (int id : std::set<int>(installs_->genreImages)) {
                installs_->endGenreImage(id);
            }
            drain();
            step(1.0 / 60.0);
        }
        return pred();
    }
    // Ends the packaged picture copies the list load waits for.
    void endPictureCopies() {
        for (int id : installs_->musicCopies) {
            installs_->endMusicCopy(id);
        }
        for (int id : installs_->genreCopies) {
            installs_->endGenreCopy(id);
        }
        installs_->musicCopies.clear();
        installs_->genreCopies.clear();
    }
    // Ends a packaged song copy, with or without installing its data.
    void endDataCopy(int id, bool installed) {
        ShopMusic* music = manager()->getMusic(id);
        ASSERT_NE(music, nullptr) << id;
        if (installed) {
            music->data.data_inner_version = 1;
        }
        music->callObserver(ShopMusic::NOTIFY_COPY_DATA_ENDED);
    }
    int startToDataCopies() {
        task()->startInitialize();
        EXPECT_TRUE(runUntil([&] {
            endPictureCopies();
            return !installs_->dataCopies.empty();
        }));
        return static_cast<int>(installs_->dataCopies.size());
    }

    std::shared_ptr<engine::FakeHostBridge> host_;
    std::function<void()> heldInformation_;
    int informationRequests_ = 0;
    int appLinkRequests_ = 0;
};

TEST_F(InitialTaskTest, FirstStartStoresTheVersionOnlyWhenEveryPackagedSongInstalled) {
    struct Case {
        const char* name;
        int failing;  // the song whose copy installs nothing; 0 for none
    };
    for (const Case& c : {Case{"all installed", 0}, Case{"one copy failed", 52}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(startToDataCopies(), 5);
        // The sample songs, then the tutorial song.
        EXPECT_EQ(installs_->dataCopies, (std::vector<int>{16, 52, 53, 297, 9999}));
        EXPECT_EQ(task()->getStep(), InitialTask::STEP_CHECK_APP_VERSION);
        for (int id : installs_->dataCopies) {
            endDataCopy(id, id != c.failing);
        }
        ASSERT_TRUE(runUntil([&] { return informationRequests_ > 0; })) << task()->getStep();
        EXPECT_EQ(task()->getStep(), InitialTask::STEP_DOWNLOAD_INFORMATION);
        EXPECT_EQ(storedVersion(), c.failing ? "" : "2.0");

        // The next launch: the same version skips the packaged installs, a
        // failed one installs again.
        InitialTask::deleteInstance();
        installs_->dataCopies.clear();
        informationRequests_ = 0;
        task()->startInitialize();
        ASSERT_TRUE(runUntil([&] {
            endPictureCopies();
            return informationRequests_ > 0 || !installs_->dataCopies.empty();
        }));
        EXPECT_EQ(installs_->dataCopies.empty(), c.failing == 0);
        InitialTask::deleteInstance();
        engine::UserDefault::getInstance()->deleteValueForKey(InitialTask::APP_VERSION_KEY);
        installs_->dataCopies.clear();
        informationRequests_ = 0;
    }
}

// Installs where the first song's copy ends as soon as it is asked for.
class FirstCopyEndsAtOnce : public catalogue_test::FakeInstalls {
public:
    void copyMusicDataFromAssets(ShopMusic* music) override {
        FakeInstalls::copyMusicDataFromAssets(music);
        if (dataCopies.size() == 1) {
            music->data.data_inner_version = 1;
            music->callObserver(ShopMusic::NOTIFY_COPY_DATA_ENDED);
        }
    }
};

TEST_F(InitialTaskTest, ACopyThatEndsAtOnceStillWaitsForTheOthers) {
    installs_ = std::make_shared<FirstCopyEndsAtOnce>();
    manager()->setItemInstalls(installs_);
    ASSERT_EQ(startToDataCopies(), 5);
    EXPECT_EQ(task()->getStep(), InitialTask::STEP_CHECK_APP_VERSION);
    for (size_t i = 1; i < installs_->dataCopies.size(); ++i) {
        endDataCopy(installs_->dataCopies[i], true);
    }
    ASSERT_TRUE(runUntil([&] { return informationRequests_ > 0; }));
    EXPECT_EQ(storedVersion(), "2.0");
}

TEST_F(InitialTaskTest, APackagedListThatFailsOnAFirstStartDoesNotHangTheChain) {
    std::filesystem::remove(pkg_ / "musics.json");
    task()->startInitialize();
    ASSERT_TRUE(runUntil([&] { return informationRequests_ > 0; }));
    EXPECT_TRUE(installs_->dataCopies.empty());
    EXPECT_EQ(storedVersion(), "");  // tried again at the next launch
    heldInformation_();
    EXPECT_TRUE(task()->isEndInitialize());
    EXPECT_EQ(appLinkRequests_, 1);
}

TEST_F(InitialTaskTest, TheTimeLimitEndsAWaitingChainAndLateAnswersChangeNothing) {
    struct Case {
        const char* name;
        bool holdInstalls;  // else the chain waits at the notices
    };
    for (const Case& c : {Case{"waiting at a server step", false},
                          Case{"waiting for the packaged installs", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(startToDataCopies(), 5);
        if (!c.holdInstalls) {
            for (int id : installs_->dataCopies) {
                endDataCopy(id, true);
            }
            ASSERT_TRUE(runUntil([&] { return informationRequests_ > 0; }));
        }
        const int stepBefore = task()->getStep();
        // Just short of the limit (counted from the start): still waiting.
        const float used = task()->getElapsed();
        steps(static_cast<int>((title::INITIAL_MAX_TIME - used) / 0.5f) - 1, 0.5);
        drain();
        EXPECT_EQ(task()->getStep(), stepBefore);
        EXPECT_FALSE(task()->isEndInitialize());
        steps(4, 0.5);
        ASSERT_TRUE(runUntil([&] { return task()->isEndInitialize(); }));
        EXPECT_EQ(task()->getStep(), InitialTask::STEP_END);
        EXPECT_FLOAT_EQ(task()->getProgress(), 1.f);
        if (c.holdInstalls) {
            // Ended right after the catalogue came from the database: no
            // server step ran, and the version stays unstored.
            EXPECT_EQ(informationRequests_, 0);
            EXPECT_EQ(storedVersion(), "");
            for (int id : installs_->dataCopies) {
                endDataCopy(id, true);
            }
            drain();
            EXPECT_EQ(storedVersion(), "");
        } else {
            heldInformation_();
            EXPECT_EQ(appLinkRequests_, 0);
        }
        EXPECT_EQ(task()->getStep(), InitialTask::STEP_END);
        InitialTask::deleteInstance();
        engine::UserDefault::getInstance()->deleteValueForKey(InitialTask::APP_VERSION_KEY);
        installs_->dataCopies.clear();
        informationRequests_ = 0;
    }
}

}  // namespace
