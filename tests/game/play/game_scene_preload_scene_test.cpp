/*
 * Checks which sheets, images and sounds a game scene chooses to load, how long its sprite frames
 * stay cached, and whether its sheets cover the result buttons. The tests hand song and mode to
 * GameSceneQuickPlay::prepare, then call GameScene::create, which takes no arguments and works
 * from that prepared state. The choices are read back from the scene's file lists and from the
 * shared GameStatus, so prepare has to run before a create that is meant to follow a new song or
 * mode.
 */
#include <algorithm>

#include "engine/sprites/sprite_frame_cache.h"
#include "tests/game/play/game_scene_play_fixture.h"

namespace {

using game::GameScene;
using D = game::GameDefine;
using game_scene_test::GameScenePlayTest;

bool has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
}

TEST_F(GameScenePlayTest, PreloadListFollowsTheGame) {
    ASSERT_TRUE(
        game::GameSceneQuickPlay::prepare(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_HARD)));
    options_.musicId = 297;
    GameScene* play = GameScene::create();
    const auto& sheets = play->getSheetFiles();
    // Fatal, because sheets[7] below would read past the end of a shorter list.
    ASSERT_GE(sheets.size(), 8u);
    EXPECT_EQ(sheets.front(), "menu.plist");
    EXPECT_EQ(sheets[7], "level_select.plist");
    for (const char* s :
         {"panel_0_OK.plist", "panel_0_GOOD.plist", "panel_0_VGOOD.plist", "panel_0_C.plist",
          "panel_0_P.plist", "result_play_common.plist", "member_play_1R_B.plist"}) {
        EXPECT_TRUE(has(sheets, s)) << s;
    }
    EXPECT_FALSE(has(sheets, "timing.plist"));
    EXPECT_FALSE(game::GameStatus::getInstance()->hasBackPanels);
    EXPECT_TRUE(has(play->getImageFiles(), "BGB_0.png"));
    EXPECT_TRUE(has(play->getImageFiles(), "bg_effect_1.png"));
    step("Every instrument sample of the chart, named by the game's instrument");
    // An empty list would let the loop below pass without checking a single name.
    ASSERT_FALSE(play->getSoundFiles().empty());
    for (const std::string& f : play->getSoundFiles()) {
        // rfind with position 0 can match only at the very start, so this is a prefix test: "I1_x"
        // passes and "xI1_" does not.
        EXPECT_TRUE(f.rfind("I1_", 0) == 0 || f.rfind("R", 0) == 0) << f;
    }
    EXPECT_TRUE(game::GameStatus::getInstance()->playerCharacterBig);
    EXPECT_EQ(game::GameStatus::getInstance()->partnerCharacter, 3);

    step("Tap mode uses the back pad sheets when the pad set has them");
    auto tap = song(297, D::GAME_TYPE_TAP, D::GAME_DIFFICULTY_NORMAL);
    tap.timingSetting = true;
    ASSERT_TRUE(game::GameSceneQuickPlay::prepare(tap));
    // This overwrites the shared GameStatus, so the play-mode values had to be checked above: the
    // partner goes from 3 to -1 here.
    GameScene* tapScene = GameScene::create();
    EXPECT_TRUE(has(tapScene->getSheetFiles(), "timing.plist"));
    EXPECT_EQ(game::GameStatus::getInstance()->partnerCharacter, -1);
    // Compares two booleans, so the test holds for pad sets with or without back sheets as long as
    // the list and the flag agree.
    EXPECT_EQ(has(tapScene->getSheetFiles(), "panel_0_C_B.plist"),
              game::GameStatus::getInstance()->hasBackPanels);
    // The variant counts from 'a': 0 gives result_tap_a.plist and 2 gives result_tap_c.plist. The
    // sum is an int and must become a char again before it can be appended.
    EXPECT_TRUE(has(tapScene->getSheetFiles(),
                    std::string("result_tap_") +
                        char('a' + game::GameStatus::getInstance()->resultVariant) + ".plist"));
}

TEST_F(GameScenePlayTest, PreloadCountsTexturesAndTheLastSceneUnloadsThem) {
    ASSERT_TRUE(
        game::GameSceneQuickPlay::prepare(song(297, D::GAME_TYPE_PLAY, D::GAME_DIFFICULTY_EASY)));
    options_.musicId = 297;
    GameScene* first = GameScene::create();
    first->retain();
    EXPECT_EQ(first->progressPreload(), 0.f);
    first->preloadAsync();
    first->preloadAsync();  // once only
    waitUntil([first] { return first->isLoaded(); });
    // The result of the wait is not looked at, so this stops the test if loading did not finish in
    // time.
    ASSERT_TRUE(first->isLoaded());
    EXPECT_GT(first->getExpectedCount(), 10);
    EXPECT_EQ(first->getLoadedCount(), first->getExpectedCount());
    EXPECT_FLOAT_EQ(first->progressPreload(), 1.f);
    auto* frames = engine::SpriteFrameCache::getInstance();
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("play_common.plist"));

    step(
        "A retry loads the next scene before the old one goes: the frames stay until the last "
        "scene holding them is destroyed");
    GameScene* second = GameScene::create();
    second->retain();
    second->preloadAsync();
    waitUntil([second] { return second->isLoaded(); });
    // Released only once the second scene is loaded, so the sheet has two holders until now and
    // the next check shows that one is enough.
    first->release();
    step();
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("play_common.plist"));
    second->release();
    step();
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("play_common.plist"));
}

}  // namespace

// The result screen is built while only the game's own sheets are loaded:
// music select's went with it. Every frame its button panel draws must come
// from one of them (the collar once came from music select's sheet only and
// was missing after every game).
TEST_F(GameScenePlayTest, TheGamesSheetsHoldEveryPictureOfTheResultButtons) {
    struct Case {
        D::GAME_TYPE gameType;
        std::vector<const char*> pictures;
    };
    const std::vector<Case> cases = {
        {D::GAME_TYPE_PLAY,
         {"collar.png", "btn_ensoumode.png", "btn_easy.png", "btn_nomal.png", "btn_hard.png",
          "btn_home.png"}},
        {D::GAME_TYPE_TAP,
         {"collar.png", "btn_tapmode.png", "btn_panel1.png", "btn_panel2.png", "btn_panel3.png",
          "btn_home.png"}},
    };
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.gameType));
        // Starts from an empty cache, so a frame left by the previous case or another test cannot
        // hide a picture missing from this mode's sheets.
        frames->removeSpriteFrames();
        ASSERT_TRUE(
            game::GameSceneQuickPlay::prepare(song(297, c.gameType, D::GAME_DIFFICULTY_EASY)));
        GameScene* scene = GameScene::create();
        for (const std::string& sheet : scene->getSheetFiles()) {
            frames->addSpriteFramesWithFile(sheet);
        }
        for (const char* picture : c.pictures) {
            EXPECT_NE(frames->getSpriteFrameByName(picture), nullptr) << picture;
        }
    }
    frames->removeSpriteFrames();
}
