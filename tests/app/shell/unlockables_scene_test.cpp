// A game shows what the child chose: the pad set and background downloaded
// from the content server, the partner that came with the background, a
// fresh random pick for "random", and the genre colours of the database,
// through the entries the shell installs.

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/shell/UnlockablesServices.h"
#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/CharacterManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "server/ServerSettings.h"
#include "tests/game/play/game_scene_play_fixture.h"
#include "tests/support/dev_server_process.h"
#include "thread_worker/ThreadWorkerManager.h"

namespace {

using music_select::BackgroundManager;
using music_select::CharacterManager;
using music_select::PanelManager;
using tapband_test::DevServerProcess;
using D = game::GameDefine;

// Downloads looks from a local devserver, loads real game scenes and reads from their sheet and
// image lists which looks they use. The fixture keeps each loaded scene retained until TearDown
// and drives downloads by alternating job waits with frames. The single test runs in steps that
// build on each other: the downloads supply what the first game shows, and pad set 5 is then one
// of the two candidates for the random draw. The shell's entries are installed before the
// unlockables are loaded.
class UnlockablesSceneTest : public game_scene_test::GameScenePlayTest {
protected:
    void TearDown() override {
        // Balances the retain in loadGame; the scenes must go before the base TearDown takes the
        // engine down.
        for (game::GameScene* s : kept_) {
            s->release();
        }
        thread_worker::ThreadWorkerManager::shareObject()->waitUntilSettled();
        GameScenePlayTest::TearDown();
    }
    template <typename Manager>
    void download(Manager* manager, int id) {
        ASSERT_TRUE(manager->download(id));
        auto* jobs = thread_worker::ThreadWorkerManager::shareObject();
        // The bound of 1000 rounds turns a download that never finishes into a failed assertion
        // instead of a hang.
        for (int i = 0; i < 1000 && manager->isDownloading(); ++i) {
            jobs->waitUntilAnyEnded();
            step();
        }
        ASSERT_FALSE(manager->isDownloading());
    }
    // A loaded game scene for a one-player play game of song 297.
    game::GameScene* loadGame() {
        if (!game::GameSceneQuickPlay::prepare(
                song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY))) {
            // ASSERT macros return void and cannot be used in a function that returns a pointer,
            // so the failure is recorded by hand and callers must check for null.
            ADD_FAILURE() << "song 297 could not be prepared";
            return nullptr;
        }
        game::GameScene* scene = game::GameScene::create();
        // The test's own reference keeps the scene alive through the frames of the preload and for
        // the caller's checks afterwards.
        scene->retain();
        kept_.push_back(scene);
        scene->preloadAsync();
        EXPECT_TRUE(waitUntil([scene] { return scene->isLoaded(); }));
        return scene;
    }
    static bool has(const std::vector<std::string>& list, const std::string& name) {
        return std::find(list.begin(), list.end(), name) != list.end();
    }
    std::vector<game::GameScene*> kept_;
};

TEST_F(UnlockablesSceneTest, TheGameShowsTheChosenPadSetBackgroundAndPartner) {
    if (!DevServerProcess::available()) {
        GTEST_SKIP() << "no devserver in this build";
    }
    DevServerProcess server;
    ASSERT_TRUE(server.ready());
    std::string error;
    ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(server::ServerSettings::BASE_CONTENT,
                                                             server.contentUrl(), error));
    GameServices& services = GameServices::current();
    installUnlockables(services);
    loadUnlockables();
    // Character 5 is unlocked before background 5 arrives; the test never selects it by hand, yet
    // the game is expected to have it as partner.
    CharacterManager::getInstance()->addNewID(5)->unlocked = true;

    step("download pad set 5 and background 5", [&] {
        download(PanelManager::getInstance(), 5);
        download(BackgroundManager::getInstance(), 5);
    });
    step("the game uses them", [&] {
        game::GameScene* scene = loadGame();
        ASSERT_NE(scene, nullptr);
        // No select call comes between the download and this game, so the pad set and background
        // must be in use as a result of downloading them.
        EXPECT_TRUE(has(scene->getSheetFiles(), "panel_5_OK.plist"));
        EXPECT_TRUE(has(scene->getSheetFiles(), "panel_5_C.plist"));
        EXPECT_TRUE(has(scene->getImageFiles(), "BGB_5.png"));
        EXPECT_TRUE(has(scene->getImageFiles(), "BGF_5.png"));
        EXPECT_EQ(game::GameStatus::getInstance()->partnerCharacter, 5);
    });
    step("random draws among the won pad sets for each game", [&] {
        PanelManager::getInstance()->setSelect(music_select::PANEL_RONDOM_ID);
        std::set<int> shown;
        // If both sets are equally likely, twelve draws miss one of them with a chance of 2 in
        // 4096, about 1 in 2000.
        for (int i = 0; i < 12; ++i) {
            // The draw has to come before the scene is loaded, since the sheet list checked below
            // is filled for the choice then in force.
            services.chooseRandomLooks();
            game::GameScene* scene = loadGame();
            ASSERT_NE(scene, nullptr);
            for (int id : {0, 5}) {
                if (has(scene->getSheetFiles(), "panel_" + std::to_string(id) + "_OK.plist")) {
                    shown.insert(id);
                }
            }
            // The random choice must be resolved to a real pad set; its own id must not end up in
            // a file name.
            EXPECT_FALSE(has(scene->getSheetFiles(), "panel_999_OK.plist"));
        }
        EXPECT_EQ(shown, (std::set<int>{0, 5}));
    });
    step("genre colours come from the database", [&] {
        music_select::GenreColorManager::getInstance()->setGenre(42, 1, 2, 3);
        engine::Color3B color;
        ASSERT_TRUE(services.genreColor(42, color));
        EXPECT_EQ(color, engine::Color3B(1, 2, 3));
        // An id without a stored colour is reported by the return value, so callers can tell it
        // from a real colour.
        EXPECT_FALSE(services.genreColor(4242, color));
    });
}

}  // namespace
