// Music select as the child meets it: the first visit, what a tap on a song
// opens, the delete and download limits, the Back key, the characters on
// the ground, starting a game behind the curtain (or not starting one whose
// chart cannot be loaded), the stories that became due, and the notices,
// the recommended app and the page the servers ask to open by themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/services/GameServices.h"
#include "app/shell/GameSceneQuickPlay.h"
#include "app/shell/StoryServices.h"
#include "engine/audio/simple_audio_engine.h"
#include "engine/audio/virtual_audio_backend.h"
#include "engine/director/director.h"
#include "engine/layers/layer_color.h"
#include "engine/platform/file_utils.h"
#include "engine/platform/user_default.h"
#include "engine/render/texture2d.h"
#include "engine/sprites/sprite.h"
#include "engine/sprites/sprite_frame_cache.h"
#include "game/play/GameScene.h"
#include "game/play/GameStatus.h"
#include "game/play/field/GameTutorialImage.h"
#include "music_select/catalogue/InstrumentManager.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/information/AppLinkButtonLayer.h"
#include "music_select/information/AppLinkManager.h"
#include "music_select/information/InformationManager.h"
#include "music_select/information/InformationUrls.h"
#include "music_select/information/ParentsGateLayer.h"
#include "music_select/select/MusicSelectJumpCharacter.h"
#include "music_select/select/MusicSelectLayer.h"
#include "music_select/select/MusicSelectScene.h"
#include "music_select/select/MusicSelectStatus.h"
#include "music_select/select/detail/MusicDetailLayer.h"
#include "music_select/select/scroll/MusicWindowCell.h"
#include "music_select/story/EventLayer.h"
#include "music_select/story/EventManager.h"
#include "music_select/story/SpriteSheetUses.h"
#include "music_select/unlockables/CharacterManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "server/ServerSettings.h"
#include "tests/music_select/catalogue/catalogue_fixture.h"
#include "tests/music_select/story/story_fixture.h"
#include "tests/support/engine_fixture.h"
#include "util/BrowserLauncher.h"

namespace {

using music_select::MusicSelectLayer;
using music_select::MusicSelectScene;
using music_select::MusicSelectStatus;
using music_select::ShopMusic;
using music_select::ShopMusicsManager;
using Shown = MusicSelectLayer::S_SHOWN_CHARACTER;

// The one genre of the test catalogue. SetUp writes it into the song records, and cell() builds
// its windows with the same number, so a window and its record agree.
constexpr int GENRE = 1;
// Songs of the test catalogue.
constexpr int SONG_PLAYABLE = 297;    // installed; its packaged chart is compiled in SetUp
constexpr int SONG_REMOTE = 500;      // on the server only
constexpr int SONG_NEWER = 501;       // installed, a newer version listed
constexpr int SONG_PACKAGED = 16;     // preinstalled, in my music
constexpr int SONG_DOWNLOADED = 502;  // downloaded, in my music
constexpr int SONG_NO_CHART = 503;    // installed by the records, but no chart file

// Puts a small shop catalogue, one installed instrument and finished tutorials behind a real music
// select scene. Install states come from the records and from the fake in installs_, so a test
// changes those, calls open() and looks at the layer's children by tag, name or type. A scene
// reads this state while it is being built, so prepare the state before open().
class MusicSelectLayerTest : public tapband_test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The tests repeat this size as plain numbers: 192 is half the width, 341.5 half the
        // height, and slotPlace() is given 384. Changing the view means changing those too.
        useView(384.f, 683.f, 384.f, 683.f, engine::ResolutionPolicy::SHOW_ALL);
        engine::SimpleAudioEngine::getInstance()->setBackend(
            std::make_unique<engine::VirtualAudioBackend>());
        if (!std::filesystem::is_directory(std::string(TAPBAND_PACKAGE_DIR) + "/musics")) {
            // GTEST_SKIP returns from this function only. The test body is then not run, but the
            // SetUp of a derived fixture goes on after its call to this one and has to ask
            // IsSkipped() itself.
            GTEST_SKIP() << "no generated content in " << TAPBAND_PACKAGE_DIR;
        }
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setPackageRoot(TAPBAND_PACKAGE_DIR);
        // The writable directory comes first in the list. The story test writes its stub file
        // there and expects it to be found beside the packaged content.
        files->setSearchPaths({files->getWritablePath(), "musics", "images", "SE", "splash",
                               "string", "only_android"});
        files->setSearchResolutionsOrder({"iPhone"});
        // The package root and the search paths have just changed, so lookups remembered from
        // before must not answer for the new ones.
        files->purgeCachedEntries();

        // The shop and the fixture share this object. Tests can therefore still fill its set of
        // running downloads and read its list of deletions after the shop has received it.
        installs_ = std::make_shared<catalogue_test::FakeInstalls>();
        shop()->setItemInstalls(installs_);
        // Two versions decide what a tap does: version is the one listed, inner the one installed,
        // with -1 for not installed. So 1 and -1 leads to a download question, 2 over 1 to a
        // repeated download, and 1 with 1 to the song's detail.
        auto song = [](int id, int version, int inner, bool preinstall = false) {
            ShopMusic::S_MUSIC_DATA d;
            d.id = id;
            d.genre = GENRE;
            d.version = version;
            d.data_inner_version = inner;
            d.preinstall = preinstall;
            return d;
        };
        songs_ = {song(SONG_PLAYABLE, 1, 1),   song(SONG_REMOTE, 1, -1),
                  song(SONG_NEWER, 2, 1),      song(SONG_PACKAGED, 1, 1, true),
                  song(SONG_DOWNLOADED, 1, 1), song(SONG_NO_CHART, 1, 1)};
        genre_.id = GENRE;
        genre_.sort = 1;
        for (const auto& s : songs_) {
            genre_.music_ids.push_back(s.id);
        }
        // The pointers are taken only now that songs_ is complete, because a vector that grows may
        // move its elements. songs_ and genre_ are members, so the records last as long as the
        // test does.
        std::vector<ShopMusic::S_MUSIC_DATA*> records;
        for (auto& s : songs_) {
            records.push_back(&s);
        }
        shop()->updateMusicAndGenreData(records, {&genre_});
        // SONG_PLAYABLE stands last on purpose of the order check: the curtain test expects it at
        // the front of the list once a game with it has started.
        shop()->updateMyMusicList({SONG_PACKAGED, SONG_DOWNLOADED, SONG_PLAYABLE});
        installInstruments({1});
        // With tutorials still due, a visit in mode 0 tries to start a lesson by itself, which
        // would get in the way of tests about other things. Tests that want a lesson set this back
        // to false before open().
        setTutorialsDone(true);
    }

    ShopMusicsManager* shop() { return ShopMusicsManager::getInstance(); }

    // Lists instruments 1 to 3 in any case and marks as installed those whose id is passed. {1}
    // gives inner versions 1, -1, -1, and an empty list leaves three known instruments of which
    // none can be played.
    void installInstruments(const std::vector<int>& installed) {
        std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA> list(3);
        std::vector<music_select::InstrumentModel::S_INSTRUMENT_DATA*> records;
        for (int i = 0; i < 3; ++i) {
            list[i].id = i + 1;
            list[i].version = 1;
            list[i].inner_version =
                std::find(installed.begin(), installed.end(), i + 1) != installed.end() ? 1 : -1;
            records.push_back(&list[i]);
        }
        music_select::InstrumentManager::getInstance()->updateList(records);
    }

    // There is one stored flag per tutorial type, so the whole key table is written. The flags
    // live in the key-value store and therefore hold across several open() calls of a test.
    static void setTutorialsDone(bool done) {
        for (int t = 0; t < game::GameTutorialImage::SHOW_TYPE_NUM; ++t) {
            engine::UserDefault::getInstance()->setBoolForKey(game::GameTutorialImage::g_SaveKey[t],
                                                              done);
        }
    }

    // Opens music select (game type -1 leaves the first visit) and returns its layer.
    MusicSelectLayer* open(int gameType) {
        // A negative type must not reach the status here: the point is to leave whatever is stored
        // untouched, which is no mode at all at the start of a test.
        if (gameType >= 0) {
            MusicSelectStatus::getInstance()->setGameType(gameType);
        }
        MusicSelectScene* scene = MusicSelectScene::create();
        scene->retain();  // as the scene switcher does while it loads
        scene->preloadAsync();
        // This is EXPECT and not ASSERT because ASSERT returns without a value, which a function
        // that returns a pointer cannot do. After a failed wait the scene is still shown and the
        // test goes on.
        EXPECT_TRUE(waitUntil([scene] { return scene->isLoaded(); }));
        engine::Director::getInstance()->replaceScene(scene);
        // The extra reference covers the time between create() and replaceScene(), while frames
        // run and nobody else holds the scene. It is given back once the director has the scene.
        // The layer returned below belongs to that scene, so a test must not use an old layer
        // pointer after the next open().
        scene->release();
        step();
        return scene->getLayer();
    }

    // An empty result means that no child has the tag, or that the child has no name. Comparing
    // with "" therefore serves as the check that nothing was opened.
    static std::string popupName(MusicSelectLayer* layer, int tag = MusicSelectLayer::TAG_POPUP) {
        engine::Node* n = layer->getChildByTag(tag);
        return n ? n->getName() : "";
    }

    // A song window as the scroll hands it over.
    static music_select::MusicWindowCell* cell(MusicSelectLayer* layer, int musicId) {
        // The window is added straight to the layer and not to the scroll, so a test can have one
        // for a song that the scroll is not showing. The layer keeps it alive from addChild() on.
        auto* c = music_select::MusicWindowCell::create(musicId, GENRE, 0);
        c->setPosition(engine::Vec2(192.f, 400.f));
        layer->addChild(c);
        return c;
    }

    // Calls the layer's scroll callback directly instead of touching the screen, so the result
    // does not depend on where the scroll has placed the song. Each call leaves one more window on
    // the layer.
    static void tapSong(MusicSelectLayer* layer, int musicId) {
        layer->musicSelectScrollSelectedMusicIndex(layer->getScroll(), cell(layer, musicId), 0, 0,
                                                   musicId, 0);
    }

    // The file name of the picture a sprite shows.
    static std::string pictureOf(engine::Sprite* sprite) {
        if (!sprite || !sprite->getTexture()) {
            return "";
        }
        // Only the last part of the path is kept, so the expected names hold whatever package
        // directory or resolution folder the picture came from.
        return std::filesystem::path(sprite->getTexture()->getFilePath()).filename().string();
    }

    // Prepares the song's chart through the quick play path and returns false if that fails. SetUp
    // does not call it, so a test that wants a game to start calls it first; without a chart
    // onPlayGame() refuses the song.
    static bool compileChart(int musicId) {
        game::GameSceneQuickPlay::S_OPTIONS o;
        o.musicId = musicId;
        return game::GameSceneQuickPlay::prepare(o);
    }

    std::shared_ptr<catalogue_test::FakeInstalls> installs_;
    std::vector<ShopMusic::S_MUSIC_DATA> songs_;
    music_select::ShopGenre::S_GENRE_DATA genre_;
};

TEST_F(MusicSelectLayerTest, FirstVisitAsksForTheModeOverASchoolGroundAndChecksNoTutorial) {
    // Every lesson is due here, yet isStartingGame() must stay false. That shows that the question
    // for the mode comes before any lesson.
    setTutorialsDone(false);
    MusicSelectLayer* layer = open(-1);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(popupName(layer), "MusicSelectModeChangeWindow");
    EXPECT_FALSE(layer->isStartingGame());
    // The ground and the sky of the play mode while no mode is chosen.
    auto* ground =
        dynamic_cast<engine::Sprite*>(layer->getChildByTag(MusicSelectLayer::TAG_GROUND));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(pictureOf(ground), "gakko.png");
    auto* sky =
        dynamic_cast<engine::LayerGradient*>(layer->getChildByTag(MusicSelectLayer::TAG_SKY));
    ASSERT_NE(sky, nullptr);
    // The colour table is indexed by game type. With no mode chosen the type is -1, which is no
    // valid index, so the layer has to fall back to entry 1, the play mode.
    EXPECT_EQ(sky->getStartColor(), MusicSelectLayer::SKY_COLOR_TOP[1]);

    step("choosing the tap mode changes ground and sky");
    // The layer is not told directly: the status notifies it of the change. Ground and sky are
    // then looked up again by tag after some frames, because the earlier pointers may belong to
    // nodes that have been replaced.
    MusicSelectStatus::getInstance()->setGameType(0);
    steps(30);
    ground = dynamic_cast<engine::Sprite*>(layer->getChildByTag(MusicSelectLayer::TAG_GROUND));
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(pictureOf(ground), "akichi.png");
    sky = dynamic_cast<engine::LayerGradient*>(layer->getChildByTag(MusicSelectLayer::TAG_SKY));
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(sky->getStartColor(), MusicSelectLayer::SKY_COLOR_TOP[0]);
}

TEST_F(MusicSelectLayerTest, TappingASongOpensWhatItsInstallCalls) {
    struct Case {
        const char* what;
        int song;
        int downloadsRunning;
        const char* popup;
    } cases[] = {
        {"server-only song, two downloads running", SONG_REMOTE, 2, "ConfirmDownloadView"},
        {"server-only song, three downloads running", SONG_REMOTE, 3, "InformationTooManyDownload"},
        {"newer data listed", SONG_NEWER, 0, "ConfirmReDownload"},
        {"installed song", SONG_PLAYABLE, 0, "MusicDetailLayer"},
    };
    // The first downloadsRunning entries count as being installed, so 2 takes SONG_NEWER and
    // SONG_PACKAGED. SONG_REMOTE is left out because the tapped song must not be downloading
    // itself. Two running downloads still allow another and three do not, which pins the limit
    // from both sides.
    const int busy[] = {SONG_NEWER, SONG_PACKAGED, SONG_DOWNLOADED};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fake outlives the loop pass, so without this the last two cases would start with the
        // three downloads of the case before them.
        installs_->installing.clear();
        for (int i = 0; i < c.downloadsRunning; ++i) {
            installs_->installing.insert(busy[i]);
        }
        MusicSelectLayer* layer = open(1);
        // Makes sure that the shop really counts the fake's downloads. Otherwise the wrong popup
        // below could come from the setup instead of the layer.
        ASSERT_EQ(shop()->countDownloadingMusicData(), c.downloadsRunning);
        tapSong(layer, c.song);
        EXPECT_EQ(popupName(layer), c.popup);
    }
}

TEST_F(MusicSelectLayerTest, OnlyADownloadedSongOfMyMusicOffersDelete) {
    MusicSelectLayer* layer = open(1);
    // SONG_PACKAGED is in my music, so its preinstall flag must be what refuses the question.
    // SONG_REMOTE below tests the other condition, as it has no such flag but is not in the list.
    layer->selectedDeleteMyMusic(SONG_PACKAGED, cell(layer, SONG_PACKAGED));
    EXPECT_EQ(popupName(layer), "") << "a packaged song can never be deleted";
    layer->selectedDeleteMyMusic(SONG_REMOTE, cell(layer, SONG_REMOTE));
    EXPECT_EQ(popupName(layer), "") << "not in my music";

    step("a downloaded song asks, hiding its window meanwhile");
    music_select::MusicWindowCell* window = cell(layer, SONG_DOWNLOADED);
    layer->selectedDeleteMyMusic(SONG_DOWNLOADED, window);
    EXPECT_EQ(popupName(layer), "ConfirmDelete");
    EXPECT_FALSE(window->isVisible());

    step("yes deletes it and shows the window again");
    // The answer carries no song and no window, so the layer has to remember both from
    // selectedDeleteMyMusic(). The window was hidden there and must come back here.
    layer->onDeleteYes();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(shop()->isMyMusic(SONG_DOWNLOADED));
    // Comparing the whole list also proves that the two refused songs never reached the installer.
    EXPECT_EQ(installs_->deleted, std::vector<int>{SONG_DOWNLOADED});
}

TEST_F(MusicSelectLayerTest, BackOpensTheExitQuestionOnlyWhenNothingElseIsOpen) {
    // The third case needs a chart that loads, or onPlayGame() would return false and no curtain
    // would close.
    ASSERT_TRUE(compileChart(SONG_PLAYABLE));
    struct Case {
        const char* what;
        std::function<void(MusicSelectLayer*)> before;
        bool asks;
    } cases[] = {
        {"browsing", [](MusicSelectLayer*) {}, true},
        {"a song's detail is open", [](MusicSelectLayer* l) { tapSong(l, SONG_PLAYABLE); }, false},
        {"the curtain is closing over a starting game",
         [](MusicSelectLayer* l) {
             // ASSERT inside a lambda leaves only the lambda. If the game does not start, the
             // failure is recorded but the test still goes on to press Back.
             ASSERT_TRUE(l->onPlayGame(SONG_PLAYABLE, 1, 0, 0, 1, false, false));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicSelectLayer* layer = open(1);
        c.before(layer);
        pressBack();
        step();
        // The exit question has a tag of its own, so an open detail under TAG_POPUP cannot be
        // mistaken for it.
        EXPECT_EQ(popupName(layer, MusicSelectLayer::TAG_EXIT), c.asks ? "ConfirmExit" : "");
        if (c.asks) {
            // Once it has opened, a second Back takes the question back and
            // opens no new one.
            steps(60);
            pressBack();
            steps(30);
            EXPECT_EQ(popupName(layer, MusicSelectLayer::TAG_EXIT), "");
            EXPECT_FALSE(engine::Director::getInstance()->isEnded());
        }
    }
}

TEST_F(MusicSelectLayerTest, MenuButtonsOpenTheirScreens) {
    // The tag is part of the case because the exit question does not share TAG_POPUP with the
    // other screens. Each case opens a fresh scene, so a popup left by the case before cannot
    // satisfy the check.
    struct Case {
        int button;
        int tag;
        const char* opens;
    } cases[] = {
        {MenuLayer::BUTTON_HOWTO_PLAY, MusicSelectLayer::TAG_POPUP, "MusicSelectHowtoWindow"},
        {MenuLayer::BUTTON_MEMORY, MusicSelectLayer::TAG_POPUP, "MusicSelectMemoryLayer"},
        {MenuLayer::BUTTON_PANEL, MusicSelectLayer::TAG_POPUP, "MusicSelectPanelAndBG"},
        {MenuLayer::BUTTON_END, MusicSelectLayer::TAG_EXIT, "ConfirmExit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opens);
        MusicSelectLayer* layer = open(1);
        layer->onTapMenuButton(c.button);
        step();
        EXPECT_EQ(popupName(layer, c.tag), c.opens);
    }

    step("the how-to window's tap choice starts the tap-mode lesson");
    // The lesson plays a fixed song outside the test catalogue, and its chart has to exist before
    // the choice can start anything.
    ASSERT_TRUE(compileChart(music_select::TUTORIAL_MUSIC_ID));
    // The visit is in mode 1, the play mode. The tap type expected below can therefore only come
    // from the choice in the window and not from the stored mode.
    MusicSelectLayer* layer = open(1);
    layer->howtoWindowOnTap(nullptr);
    EXPECT_TRUE(layer->isStartingGame());
    EXPECT_TRUE(game::GameStatus::getInstance()->tutorial);
    EXPECT_TRUE(game::GameStatus::getInstance()->tutorialFromSelect);
    EXPECT_EQ(game::GameStatus::getInstance()->getGameType(), game::GameDefine::GAME_TYPE_TAP);
}

TEST_F(MusicSelectLayerTest, TheParentsPageOpensBehindTheGateAndACoverThatLeavesWithIt) {
    MusicSelectLayer* layer = open(1);
    // Without an address nothing would open in any case, and the missing cover below would prove
    // nothing about the gate.
    ASSERT_FALSE(music_select::InformationUrls::parentsPageUrl().empty());
    layer->onTapMenuButton(MenuLayer::BUTTON_WEB);
    step();
    EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr)
        << "nothing opens before a grown-up has answered the gate";

    step("Back closes the gate and only the gate");
    // The gate is looked for by type among the layer's children, since it is not known here by a
    // tag. The lambda captures layer by reference, so it would follow a later open().
    auto gateOpen = [&] {
        for (engine::Node* child : layer->getChildren()) {
            if (dynamic_cast<music_select::ParentsGateLayer*>(child)) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(gateOpen());
    pressBack();
    steps(30);
    EXPECT_FALSE(gateOpen());
    EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_EXIT), nullptr);
    EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr);

    step("with the gate off the page opens at once, and its close takes the cover away");
    // The setting is stored, so it also holds for the scene opened next. A new scene is used so
    // that nothing of the closed gate is left on the layer.
    engine::UserDefault::getInstance()->setBoolForKey(music_select::ParentsGateLayer::GATE_KEY,
                                                      false);
    layer = open(1);
    layer->onTapMenuButton(MenuLayer::BUTTON_WEB);
    step();
    ASSERT_NE(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr);
    // Stands in for the user closing the page: the layer learns of it through the launcher's
    // notification. The cover needs some frames to leave, hence the steps that follow.
    util::BrowserLauncher::getInstance()->callObserver(util::BrowserLauncher::NOTIFICATION_CLOSED);
    steps(40);
    EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr);
}

TEST_F(MusicSelectLayerTest, ExitYesEndsTheApp) {
    MusicSelectLayer* layer = open(1);
    pressBack();
    step();
    ASSERT_EQ(popupName(layer, MusicSelectLayer::TAG_EXIT), "ConfirmExit");
    layer->onExitYes();
    EXPECT_TRUE(engine::Director::getInstance()->isEnded());
}

// assignSlots() works on plain records, so neither engine nor fixture is needed. Slots are first
// counted in order, then the current character and character 3 exchange theirs. With 1, 3, 5 owned
// the count gives 0, 1, 2; with 5 current, 5 gets slot 1 and 3 gets slot 2, which reads 0, 2, 1 in
// the order of the owned list.
TEST(MusicSelectCharacterSlots, CurrentCharacterTakesTheSlotOfCharacterThree) {
    struct Case {
        const char* what;
        std::vector<int> owned;
        int current;
        std::vector<int> slots;  // per owned character, in order
    } cases[] = {
        {"5 current with 1, 3, 5: 5 and 3 exchange", {1, 3, 5}, 5, {0, 2, 1}},
        {"5 current without 3: 5 takes slot 1", {1, 5}, 5, {0, 1}},
        {"below 2 counts as 3: nothing moves", {1, 3, 5}, 0, {0, 1, 2}},
        {"character 0 stands nowhere", {0, 1, 3}, 3, {-1, 0, 1}},
        {"gaps close in table order", {2, 8}, 3, {0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Shown> shown;
        for (int id : c.owned) {
            // Slot -1 means not placed, which is also the expected result for character 0.
            // Starting from it shows that the other values were really assigned.
            shown.push_back({id, -1, nullptr});
        }
        MusicSelectLayer::assignSlots(shown, c.current);
        std::vector<int> slots;
        for (const Shown& s : shown) {
            slots.push_back(s.slot);
        }
        EXPECT_EQ(slots, c.slots);
    }
}

TEST_F(MusicSelectLayerTest, CharactersStandOnTheirSlots) {
    music_select::CharacterManager* characters = music_select::CharacterManager::getInstance();
    // The layer shows unlocked characters only if they are there when it is built, so they are
    // unlocked and chosen before open(). With 5 selected, the slots are 0 for character 1, 1 for
    // character 5 and 2 for character 3.
    for (int id : {1, 3, 5}) {
        characters->addNewID(id)->unlocked = true;
    }
    characters->setSelect(5);
    MusicSelectLayer* layer = open(1);
    const auto& shown = layer->getShownCharacters();
    ASSERT_EQ(shown.size(), 3u);
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.id);
        ASSERT_NE(s.node, nullptr);
        // The expected place is computed from the slot that the layer itself recorded, so this
        // loop checks that nodes follow their slots. The fixed numbers after it check the formula:
        // slot 1 lies at 192 + 0.625 * 45 = 220.125. The depth falls with the slot, from 112 for
        // slot 0 to 110 for slot 2.
        const MusicSelectLayer::S_SLOT_PLACE p = MusicSelectLayer::slotPlace(s.slot, 384.f);
        EXPECT_EQ(s.node->getPosition(), engine::Vec2(p.x, p.y));
        EXPECT_EQ(s.node->getZOrder(), 112 - s.slot);
        EXPECT_EQ(s.node->isRightSide(), s.slot % 2 == 1);
    }
    // Slot 1 (character 5): right of the centre, first row.
    EXPECT_FLOAT_EQ(MusicSelectLayer::slotPlace(1, 384.f).x, 192.f + 0.625f * 45.f);
    EXPECT_FLOAT_EQ(MusicSelectLayer::slotPlace(2, 384.f).y, 46.f);
}

TEST_F(MusicSelectLayerTest, AGameStartsBehindTheCurtainAndSwitchesOnlyOnceItHasClosed) {
    ASSERT_TRUE(compileChart(SONG_PLAYABLE));
    MusicSelectLayer* layer = open(1);
    // Builds the detail by hand with the layer as its delegate. Pressing a difficulty then takes
    // the whole way from the detail's button to the layer's start of a game, which calling
    // onPlayGame() directly would skip.
    auto* detail = music_select::MusicDetailLayer::create(SONG_PLAYABLE, 0);
    detail->setDelegate(layer);
    layer->addChild(detail, MusicSelectLayer::TAG_POPUP, MusicSelectLayer::TAG_POPUP);
    detail->onDifficulty1();
    ASSERT_TRUE(layer->isStartingGame());
    SceneWithPreload* game = layer->getPendingGameScene();
    ASSERT_NE(game, nullptr);
    game::GameStatus* status = game::GameStatus::getInstance();
    EXPECT_EQ(status->getMusicID(), SONG_PLAYABLE);
    EXPECT_EQ(status->getGameType(), game::GameDefine::GAME_TYPE_PLAY);
    EXPECT_EQ(status->instrumentId, 1) << "the one installed instrument";
    EXPECT_FALSE(status->tutorial);
    EXPECT_EQ(shop()->getMyMusic().front(), SONG_PLAYABLE);
    ASSERT_NE(layer->getChildByTag(MusicSelectLayer::DEPTH_CURTAIN), nullptr);

    step("the game runs once it has loaded and the curtain has covered the screen");
    // Both are watched every frame; the layer is kept alive past its scene.
    engine::RefPtr<MusicSelectLayer> kept(layer);
    // After the switch the old scene goes away and the layer with it, and the layer may let go of
    // the pending scene. The predicate below still reads both, so both are held here until the
    // test ends.
    engine::RefPtr<SceneWithPreload> pending(game);
    bool switchedEarly = false;
    // The predicate looks at the state on each call and ends the wait once a GameScene is running.
    // If that scene runs while the curtain is still open or the loading unfinished, switchedEarly
    // stays set, so a wrong order is caught even though the wait itself succeeds.
    EXPECT_TRUE(waitUntil([&] {
        const bool running =
            dynamic_cast<game::GameScene*>(engine::Director::getInstance()->getRunningScene());
        if (running && !(kept->isCurtainOpened() && pending->isLoaded())) {
            switchedEarly = true;
        }
        if (!running && kept->isCurtainOpened() && pending->isLoaded()) {
            // Switched on the very next frame at the latest.
            return false;
        }
        return running;
    }));
    EXPECT_FALSE(switchedEarly);
}

TEST_F(MusicSelectLayerTest, NoGameStartsWithoutAChartOrWithoutAnInstrument) {
    step("a song whose chart does not load: a notice, no game");
    MusicSelectLayer* layer = open(1);
    // The records call this song installed, so the refusal comes from trying to load the chart and
    // not from the install state.
    EXPECT_FALSE(layer->onPlayGame(SONG_NO_CHART, 1, 0, 0, 1, false, false));
    EXPECT_FALSE(layer->isStartingGame());
    EXPECT_EQ(layer->getPendingGameScene(), nullptr);
    EXPECT_EQ(popupName(layer), "InformationNotDownloaded");

    step("a due tutorial whose chart is missing does not start at every visit");
    setTutorialsDone(false);
    // The tutorial flags stay unset after the failed start, so the lesson is due again on the
    // second visit. Both visits must end in the notice and leave music select usable.
    for (int visit = 0; visit < 2; ++visit) {
        layer = open(0);
        EXPECT_FALSE(layer->isStartingGame());
        EXPECT_EQ(popupName(layer), "InformationNotDownloaded");
    }

    step("no instrument installed and none chosen: no game");
    setTutorialsDone(true);
    // The chart is compiled here so that the missing instrument is the only reason left for not
    // starting.
    ASSERT_TRUE(compileChart(SONG_PLAYABLE));
    installInstruments({});
    layer = open(1);
    auto* detail = music_select::MusicDetailLayer::create(SONG_PLAYABLE, 0);
    detail->setDelegate(layer);
    layer->addChild(detail, MusicSelectLayer::TAG_POPUP, MusicSelectLayer::TAG_POPUP);
    detail->onDifficulty1();
    EXPECT_FALSE(layer->isStartingGame());
}

// --- stories

// The event layer music select shows, if any.
music_select::EventLayer* eventLayerOf(MusicSelectLayer* layer) {
    for (engine::Node* child : layer->getChildren()) {
        if (auto* events = dynamic_cast<music_select::EventLayer*>(child)) {
            return events;
        }
    }
    return nullptr;
}

TEST_F(MusicSelectLayerTest, DueStoriesPlayInOneLayerThatLeavesTheSongsBehindIt) {
    using music_select::EventManager;
    using music_select::PanelManager;
    // The test keeps its own pointer to the fake, so it can award a medal after the story code has
    // been connected to it. The catalogue is set before installStory() receives the services.
    auto medals = std::make_shared<story_test::FakeMedals>();
    GameServices::current().catalogue = medals;
    installStory(GameServices::current());
    // The first start consumed the opening part unseen; then a first clear
    // earned a bronze medal.
    loadStory();
    // Remembered to show later that opening music select moves the story on by itself, before any
    // tap.
    const int pointer = EventManager::getInstance()->getStoryPointer();
    // Puts a file where the panel manager checks for panel 1, so the panel counts as present. The
    // stream is a temporary and closes at the end of the statement; the purge after it drops any
    // earlier lookup that did not find the file.
    std::ofstream(engine::FileUtils::getInstance()->getWritablePath() +
                  PanelManager::getInstance()->getCheckFilename(1))
        << "stub";
    engine::FileUtils::getInstance()->purgeCachedEntries();
    medals->counts[1] = 1;
    ASSERT_TRUE(EventManager::getInstance()->canDoNextStory());

    MusicSelectLayer* layer = open(1);
    music_select::EventLayer* events = eventLayerOf(layer);
    ASSERT_NE(events, nullptr);
    EXPECT_EQ(events->getZOrder(), MusicSelectLayer::DEPTH_EVENT_LAYER);
    EXPECT_EQ(events->getPosition(), engine::Vec2(192.f, 341.5f)) << "centred on the page";
    EXPECT_GE(events->getQueue().size(), 2u) << "every due story in the one layer";
    EXPECT_FALSE(events->isKeepOnEnd());
    EXPECT_GT(EventManager::getInstance()->getStoryPointer(), pointer);
    EXPECT_FALSE(EventManager::getInstance()->canDoNextStory());
    // The present is the child's and chosen before the comic even shows it.
    EXPECT_TRUE(PanelManager::getInstance()->getPanel(1)->unlocked);
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 1);
    EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_MODE_CHANGE_BUTTON), nullptr);
    EXPECT_TRUE(layer->isEventShown());
    // The story goes on, so the next goal shows.
    EXPECT_NE(layer->getChildByTag(MusicSelectLayer::TAG_ACHIEVE_BUTTON), nullptr);

    step("tapping through every scene takes the layer away and brings the mode button");
    // The layer removes itself when its last scene ends, and that could destroy it. This reference
    // keeps isClosed() and getParent() readable until the matching release().
    events->retain();
    // The number of scenes is not fixed here, so the loop taps until the layer closes. The bound
    // of 60 turns a story that never ends into a failed check instead of a hanging test.
    for (int i = 0; i < 60 && !events->isClosed(); ++i) {
        tapAndStep(engine::Vec2(192.f, 341.f));
        steps(40);
    }
    EXPECT_TRUE(events->isClosed());
    steps(5);
    EXPECT_EQ(events->getParent(), nullptr) << "nothing of the story stays over the songs";
    events->release();
    EXPECT_NE(layer->getChildByTag(MusicSelectLayer::TAG_MODE_CHANGE_BUTTON), nullptr);
    // The medals and faces music select shows stay loaded.
    EXPECT_TRUE(
        engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("medal.plist"));
    EXPECT_TRUE(
        engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("event_face.plist"));
}

TEST_F(MusicSelectLayerTest, SheetsSharedWithAStoryStayWhenTheStoryBeforeLetsThemGo) {
    // The result screen's story still holds the medal sheet when music
    // select loads behind it; then the result screen goes.
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    ASSERT_FALSE(frames->isSpriteFramesWithFileLoaded("medal.plist"));
    // Follows the uses of one sheet: one after this call, two once music select has loaded, one
    // after the release below, and none when the scene is gone. The sheet may be unloaded only at
    // the last step.
    ASSERT_TRUE(music_select::SpriteSheetUses::getInstance()->acquire("medal.plist"));
    MusicSelectLayer* layer = open(1);
    ASSERT_NE(layer, nullptr);
    music_select::SpriteSheetUses::getInstance()->release("medal.plist");
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("medal.plist"));

    step("the last one to leave unloads it");
    // An empty scene takes the place of music select, and the few frames after it let the old
    // scene be destroyed and give back its use of the sheet.
    engine::Director::getInstance()->replaceScene(engine::Scene::create());
    steps(3);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("medal.plist"));
}

// --- notices, the recommended app, the forced page

class MusicSelectInformationTest : public MusicSelectLayerTest {
protected:
    void SetUp() override {
        MusicSelectLayerTest::SetUp();
        // A skip in the base SetUp does not stop this function, so it has to leave by itself.
        if (IsSkipped()) {
            return;
        }
        std::string error;
        // These two hosts are what the game counts as its own servers in these tests. The forced
        // page on info.example may open, while the one on elsewhere.example must not.
        auto& servers = server::ServerSettings::current();
        ASSERT_TRUE(servers.setBaseUrl(server::ServerSettings::BASE_INFORMATION,
                                       "https://info.example/", error));
        ASSERT_TRUE(servers.setBaseUrl(server::ServerSettings::BASE_CONTENT,
                                       "https://content.example/", error));
    }

    // browser is a raw JSON member, put into the reply after a comma, or empty for a reply without
    // a forced page. The reply goes straight to the manager, so no request is sent.
    static void noticeReply(const std::string& browser) {
        picojson::value reply;
        const std::string text =
            R"({"status": true, "information": {"url": "https://info.example/notices",
            "badge": 3})" +
            (browser.empty() ? std::string() : ", " + browser) + "}";
        ASSERT_TRUE(picojson::parse(reply, text).empty());
        music_select::InformationManager::getInstance()->takeReply(reply);
    }
    static void appLinkReply() {
        picojson::value reply;
        picojson::parse(reply, R"({"status": true, "link": {"url": "https://info.example/app",
            "image1": "b1", "image2": "b2", "schema": "app://", "package_name": "org.example.app",
            "class_name": "Main"}})");
        ASSERT_TRUE(music_select::AppLinkManager::getInstance()->takeReply(reply));
    }
    static bool gateShown(MusicSelectLayer* layer) {
        for (engine::Node* child : layer->getChildren()) {
            if (dynamic_cast<music_select::ParentsGateLayer*>(child)) {
                return true;
            }
        }
        return false;
    }
    // Written to the store, so it applies to scenes opened later in the same test as well.
    static void gateOff() {
        engine::UserDefault::getInstance()->setBoolForKey(music_select::ParentsGateLayer::GATE_KEY,
                                                          false);
    }
};

TEST_F(MusicSelectInformationTest, NoticeButtonAndAppLinkShowOnlyWhenTheServersNamedThem) {
    MusicSelectLayer* layer = open(1);
    const std::vector<int> plain = {MenuLayer::BUTTON_MEMORY, MenuLayer::BUTTON_PANEL,
                                    MenuLayer::BUTTON_HOWTO_PLAY, MenuLayer::BUTTON_WEB};
    EXPECT_EQ(layer->getMenu()->getButtons(), plain);
    EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_APP_LINK_BUTTON), nullptr);

    step("with a notice page and a link: the notice button third, the link's button");
    // Both replies arrive before the next open(), because the check is on what a newly built layer
    // shows.
    noticeReply("");
    appLinkReply();
    layer = open(1);
    const std::vector<int> withNotices = {MenuLayer::BUTTON_MEMORY, MenuLayer::BUTTON_PANEL,
                                          MenuLayer::BUTTON_NEWS, MenuLayer::BUTTON_HOWTO_PLAY,
                                          MenuLayer::BUTTON_WEB};
    EXPECT_EQ(layer->getMenu()->getButtons(), withNotices);
    auto* link = dynamic_cast<music_select::AppLinkButtonLayer*>(
        layer->getChildByTag(MusicSelectLayer::TAG_APP_LINK_BUTTON));
    ASSERT_NE(link, nullptr);

    step("the notices and the app ask a grown-up first");
    for (const char* what : {"notices", "app"}) {
        SCOPED_TRACE(what);
        // A fresh scene for each of the two, or the gate opened for the notices would still be
        // there and make the check for the app pass.
        layer = open(1);
        link = dynamic_cast<music_select::AppLinkButtonLayer*>(
            layer->getChildByTag(MusicSelectLayer::TAG_APP_LINK_BUTTON));
        ASSERT_NE(link, nullptr);
        if (std::string(what) == "notices") {
            layer->onTapMenuButton(MenuLayer::BUTTON_NEWS);
        } else {
            link->onTapBuffon(nullptr);
        }
        step();
        EXPECT_TRUE(gateShown(layer));
        EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr);
    }

    step("with the gate off the notice page opens under the web cover");
    gateOff();
    layer = open(1);
    layer->onTapMenuButton(MenuLayer::BUTTON_NEWS);
    step();
    EXPECT_NE(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr);
}

TEST_F(MusicSelectInformationTest, TheForcedPageOpensAfterItsDelayOnce) {
    gateOff();
    // The delay is 2 seconds. The check after 60 frames, one second in, must find nothing; after
    // 90 more, 2.5 seconds in, the cover must be there.
    noticeReply(R"("browser": {"url": "https://info.example/forced", "start_from": 2})");
    MusicSelectLayer* layer = open(1);
    steps(60);
    EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr) << "one second in";
    steps(90);
    EXPECT_NE(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr);
    EXPECT_FALSE(music_select::InformationManager::getInstance()->isForceBrowser());

    step("the next visit opens nothing by itself");
    // Opening the page cleared the manager's flag, so the same reply must not open it twice. The
    // wait is again 150 frames, long enough for the 2 seconds to have passed.
    layer = open(1);
    steps(150);
    EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr);

    step("a page off the game's servers never opens");
    // A delay of 0 means the page would be due at once, so five frames are enough to show that its
    // host is what keeps it closed.
    noticeReply(R"("browser": {"url": "https://elsewhere.example/x", "start_from": 0})");
    layer = open(1);
    steps(5);
    EXPECT_EQ(layer->getChildByTag(MusicSelectLayer::TAG_WEB_COVER), nullptr);
}

}  // namespace
