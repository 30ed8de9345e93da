// The game's medal tallies come from the catalogue: a stored result is
// counted at the next recount, also for a song the catalogue has not loaded,
// a synchronised better result is never lowered by the store, and after a
// synchronisation the store reads the database again.

#include "app/shell/CatalogueMedals.h"

#include <gtest/gtest.h>
#include <picojson.h>

#include <memory>
#include <string>

#include "engine/platform/file_utils.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/db/MusicDB.h"
#include "music_select/db/MusicDBResultStore.h"
#include "tests/engine/platform/test_files.h"
#include "tests/support/engine_fixture.h"

namespace {

using music_select::ShopMusicsManager;

class CatalogueMedalsTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        tapband_test::EngineTest::SetUp();
        auto* files = engine::FileUtils::getInstance();
        files->setPackageRoot(TAPBAND_PACKAGE_DIR "/");
        files->setWritablePath(dir_.path() + "/");
        db_ = music_select::MusicDB::getInstance();
        ASSERT_FALSE(db_->getPath().empty());
        services_.results = std::make_shared<music_select::MusicDBResultStore>(db_);
        services_.catalogue = std::make_shared<CatalogueMedals>(&services_);
    }
    void TearDown() override {
        services_.catalogue.reset();
        tapband_test::EngineTest::TearDown();
    }
    std::vector<int> medals() {
        std::vector<int> m;
        for (int i = 0; i < 4; ++i) {
            m.push_back(services_.catalogue->getMedalNum(i));
        }
        return m;
    }

    tapband_test::ScratchDir dir_;
    music_select::MusicDB* db_ = nullptr;
    GameServices services_;
};

TEST_F(CatalogueMedalsTest, StoredResultsAreCountedAtTheNextRecount) {
    EXPECT_EQ(medals(), (std::vector<int>{0, 0, 0, 0}));
    // As the game stores them: tap mode, then performance mode.
    ASSERT_TRUE(services_.results->updateTapResult(16, 0, 1));
    ASSERT_TRUE(services_.results->updateGameResult(52, 2, 4, 100));
    ASSERT_TRUE(services_.results->updateGameResult(53, 1, 2, 40));
    services_.catalogue->calcGameResult();
    EXPECT_EQ(medals(), (std::vector<int>{1, 2, 1, 1}));
    // The songs were unknown to the catalogue: they are now, with the results.
    ASSERT_NE(ShopMusicsManager::getInstance()->getMusic(52), nullptr);
    EXPECT_EQ(ShopMusicsManager::getInstance()->getMusic(52)->data.hi_score[2], 100);

    // A later process counts them from the database at once.
    ShopMusicsManager::reset();
    services_.catalogue = std::make_shared<CatalogueMedals>(&services_);
    services_.results = std::make_shared<music_select::MusicDBResultStore>(db_);
    services_.catalogue->calcGameResult();
    EXPECT_EQ(medals(), (std::vector<int>{1, 2, 1, 1}));
}

TEST_F(CatalogueMedalsTest, ASynchronisedResultIsKeptAndTheStoreReadsItBack) {
    ASSERT_TRUE(services_.results->updateGameResult(52, 0, 2, 40));
    services_.catalogue->calcGameResult();
    ShopMusicsManager* catalogue = ShopMusicsManager::getInstance();
    // The server knows a perfect on that song and difficulty.
    picojson::value reply;
    ASSERT_TRUE(picojson::parse(reply,
                                "{\"status\":true,\"update\":[{\"music_id\":52,\"easy_status\":4,"
                                "\"normal_status\":0,\"hard_status\":0}]}")
                    .empty());
    ASSERT_TRUE(catalogue->applyGameStatus(reply));
    // The older store still says 2; a recount keeps the 4.
    services_.catalogue->calcGameResult();
    EXPECT_EQ(medals(), (std::vector<int>{0, 1, 1, 1}));

    const GameResultStore* before = services_.results.get();
    catalogue->callObserver(ShopMusicsManager::NOTIFY_SYNCHRO_ENDED);
    ASSERT_NE(services_.results.get(), before);
    EXPECT_EQ(services_.results->get(52, 0).playResult, 4);
    // So a clear now is no improvement and stores nothing lower.
    EXPECT_FALSE(services_.results->updateGameResult(52, 0, 2, 30));
    music_select::MusicDB::reset();
    EXPECT_EQ(music_select::MusicDBResultStore(music_select::MusicDB::getInstance())
                  .get(52, 0)
                  .playResult,
              4);
}

}  // namespace
