// The game reaches what is built elsewhere only through GameServices: entries
// replaced here are what a real game uses.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/services/GameServices.h"
#include "app/transition/GameNextSceneBlancScene.h"
#include "engine/actions/action.h"
#include "engine/scene/layer.h"
#include "tests/game/play/game_scene_play_fixture.h"

namespace {

using game::GameSceneLayer;
using game::GameStatus;
using game_scene_test::GameScenePlayTest;
using D = game::GameDefine;

// Keeps a copy of every call in sending order, so a test can look at the first post and at the
// latest one.
struct RecordingServer : GameServer {
    std::vector<GameServerCall> calls;
    void send(const GameServerCall& call) override { calls.push_back(call); }
};

// Reports zero medals whatever is asked and counts the recounts, so a test can tell one recount
// from none or several.
struct CountingCatalogue : GameCatalogue {
    int recounts = 0;
    int getMedalNum(int) override { return 0; }
    void calcGameResult() override { ++recounts; }
};

// A page-corner menu that only records how its owner drives it.
class FakeMenu : public engine::Layer, public GameMenuOverlay {
public:
    static FakeMenu* create() {
        auto* m = new FakeMenu();
        return engine::finishCreate(m, m->init());
    }
    engine::Node* getNode() override { return this; }
    void setMenuDelegate(GameMenuOverlayDelegate* d) override { delegate = d; }
    void addMenuButton(int type) override { buttons.push_back(type); }
    void setType(int) override {}
    void showButton() override { shown = true; }
    bool isOpen() const override { return open; }
    // The flag changes before the delegate is told, here and in closeMenu, so a delegate that asks
    // isOpen() from its callback gets the new state. A delegate must have been set before either
    // call.
    void openMenu() override {
        open = true;
        delegate->onMenuOpen();
    }
    void closeMenu() override {
        open = false;
        delegate->onMenuClose();
    }
    GameMenuOverlayDelegate* delegate = nullptr;
    std::vector<int> buttons;
    bool shown = false;
    bool open = false;
};

// Adds nothing to HomeScene but a type of its own: a dynamic_cast to it fails for a plain
// HomeScene, which proves that the replaced entry built the scene.
class Elsewhere : public game_scene_test::HomeScene {
public:
    static Elsewhere* create() {
        auto* s = new Elsewhere();
        return engine::finishCreate(s, s->init());
    }
};

TEST_F(GameScenePlayTest, StoredBestIsThePreviousBestAndTheResultReachesTheServer) {
    GameServices& services = GameServices::current();
    // Seeds different results for play and tap mode. The game below is a play-mode one, so the
    // previous best must come out as CLEAR; PLAYED would mean that the tap result was read.
    services.results->updateGameResult(297, D::GAME_DIFFICULTY_EASY, D::GAME_RESULT_CLEAR, 40);
    services.results->updateTapResult(297, D::GAME_DIFFICULTY_EASY, D::GAME_RESULT_PLAYED);
    auto server = std::make_shared<RecordingServer>();
    auto catalogue = std::make_shared<CountingCatalogue>();
    // The entries are replaced before the game starts. The test keeps its own shared pointers to
    // read the records afterwards.
    services.server = server;
    services.catalogue = catalogue;
    int opened = 0;
    services.onResultOpened = [&] { ++opened; };

    ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), true));
    ASSERT_TRUE(playToEnd());
    EXPECT_EQ(opened, 1);
    // By now the store already holds the new PURFECT result, as checked below, so CLEAR can be
    // seen here only if the old best was taken before the new one was written.
    EXPECT_EQ(layer_->getPreviousResult(), D::GAME_RESULT_CLEAR);
    auto* result =
        dynamic_cast<game::GameResultLayer*>(layer_->getChildByTag(GameSceneLayer::TAG_RESULT));
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->getInput().previousBest, D::GAME_RESULT_CLEAR);
    // The perfect play is stored over the clear, and the medals recounted.
    EXPECT_EQ(services.results->get(297, D::GAME_DIFFICULTY_EASY).playResult,
              D::GAME_RESULT_PURFECT);
    EXPECT_EQ(catalogue->recounts, 1);
    // Fatal, because front() and back() below need at least one call.
    ASSERT_FALSE(server->calls.empty());
    const GameServerCall& post = server->calls.front();
    EXPECT_EQ(post.api, GameServerCall::API_GAME_RESULT);
    EXPECT_EQ(post.tag, "save to server Game Result");
    // Vector equality also compares order, so moving a parameter fails the test. The status
    // combines the seeded tap result, PLAYED, with the new play result, PURFECT.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"content_id", "297"},
        {"level", "1"},
        {"status",
         std::to_string(D::getGameResultValue(D::GAME_RESULT_PLAYED, D::GAME_RESULT_PURFECT))},
        {"score", "100"},
        {"type", "2"}};
    EXPECT_EQ(post.params, expected);

    // A retry logs the play with the stored result of that difficulty.
    layer_->onResultRetry();
    // The retry's log comes after the result post, so it is the last call. The check is fatal to
    // keep the loop from searching the parameters of some other call.
    ASSERT_EQ(server->calls.back().api, GameServerCall::API_LOG_PLAY);
    bool stored = false;
    for (const auto& [k, v] : server->calls.back().params) {
        // One matching pair anywhere is enough, so unlike the result post the order of the log's
        // parameters is left open.
        stored = stored ||
                 (k == "extra_val_02" && v == std::to_string(D::getGameResultValue(
                                                  D::GAME_RESULT_PLAYED, D::GAME_RESULT_PURFECT)));
    }
    EXPECT_TRUE(stored);
}

TEST_F(GameScenePlayTest, EveryWayHomeGoesWhereTheHomeEntrySays) {
    enum Exit { RESULT_HOME, MENU_HOME, DEVICE_PAUSE };
    // Going home ends the game, so each exit is tried on a newly started one.
    for (Exit exit : {RESULT_HOME, MENU_HOME, DEVICE_PAUSE}) {
        SCOPED_TRACE(exit);
        GameServices::current().createHomeScene = [] { return Elsewhere::create(); };
        FakeMenu* menu = nullptr;
        // Stores the menu the game asked for in the local pointer. That pointer is null again at
        // the start of each pass, so the check after start proves that this pass used the entry.
        GameServices::current().createMenuOverlay = [&]() -> GameMenuOverlay* {
            menu = FakeMenu::create();
            return menu;
        };
        ASSERT_TRUE(start(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY), true));
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(layer_->getChildByTag(GameSceneLayer::TAG_MENU), menu);
        EXPECT_EQ(menu->buttons, (std::vector<int>{GameMenuOverlay::BUTTON_HOME,
                                                   GameMenuOverlay::BUTTON_RESTART}));
        ASSERT_TRUE(waitUntil([&] { return layer_->isCurtainOpened(); }, 900));
        EXPECT_TRUE(menu->shown);
        switch (exit) {
            case RESULT_HOME:
                layer_->onResultTapHome();
                break;
            case MENU_HOME:
                // The Back key opens the menu, which pauses the game.
                layer_->keyBackClicked();
                EXPECT_TRUE(menu->open);
                EXPECT_TRUE(GameStatus::getInstance()->paused);
                // Home is chosen through the delegate the game registered, with the menu open and
                // the game paused, which covers that path as well as the button itself.
                menu->delegate->onTapMenuButton(GameMenuOverlay::BUTTON_HOME);
                break;
            case DEVICE_PAUSE:
                // The pause goes to the running scene, not to the layer, and must lead home
                // without any button being pressed.
                dynamic_cast<game::GameScene*>(engine::Director::getInstance()->getRunningScene())
                    ->onPauseDevice();
                break;
        }
        // The switch takes some frames, so the test waits for the new scene to be the running one.
        ASSERT_TRUE(waitUntil([&] {
            return dynamic_cast<Elsewhere*>(engine::Director::getInstance()->getRunningScene()) !=
                   nullptr;
        }));
    }
}

TEST_F(GameScenePlayTest, PadSetBackgroundAndCharactersComeFromTheServices) {
    GameServices& services = GameServices::current();
    // The entries show up as numbers in the file names below: pad set 4 in panel_4_OK.plist,
    // background 5 in both BGB_5.png and BGF_5.png. The preload test sees 0 in the pad and BGB
    // names when nothing is replaced.
    services.panelInGame = [] { return 4; };
    services.backgroundInGame = [] { return 5; };
    services.levelUpStage = [] { return 2; };
    struct Case {
        int partnerEntry;
        int partner;
    };
    // An entry of 6 is used as it is, while 1 and -1 both end up as partner 3.
    for (const Case& c : {Case{6, 6}, Case{1, 3}, Case{-1, 3}}) {
        // The entry must be in place before prepare and create, since the partner is read from
        // GameStatus right after them.
        services.partnerCharacter = [&] { return c.partnerEntry; };
        ASSERT_TRUE(game::GameSceneQuickPlay::prepare(
            song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY)));
        game::GameScene* scene = game::GameScene::create();
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(GameStatus::getInstance()->partnerCharacter, c.partner);
        const auto& sheets = scene->getSheetFiles();
        const auto& images = scene->getImageFiles();
        auto has = [](const std::vector<std::string>& list, const std::string& name) {
            return std::find(list.begin(), list.end(), name) != list.end();
        };
        EXPECT_TRUE(has(sheets, "panel_4_OK.plist"));
        EXPECT_TRUE(has(images, "BGB_5.png"));
        EXPECT_TRUE(has(images, "BGF_5.png"));
        // Character 1's level-up art of stage 2.
        EXPECT_TRUE(has(sheets, "member_play_1_2R_B.plist"));
    }
}

}  // namespace
