// The selections of pad sets, backgrounds and characters with every
// fall-back, the random pick, the stored state read back at start, the
// picture names and the genre colours.

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "music_select/catalogue/GenreColorManager.h"
#include "music_select/db/MusicDB.h"
#include "server/ServerSettings.h"
#include "tests/music_select/unlockables/unlockables_fixture.h"
#include "util/Random.h"

namespace {

using music_select::GenreColorManager;
using music_select::MusicDB;
using unlockables_test::BackgroundManager;
using unlockables_test::CharacterManager;
using unlockables_test::PanelManager;
using unlockables_test::UnlockablesTest;
using D = game::GameDefine;

// Each row asks for one set and names the selection, the stored value and the notifications that
// must follow. Asking for locked set 7 selects and stores 0 and sends P0. With set 0 locked as
// well there is nothing to fall back to, so 6 stays selected and stored, and no notification goes
// out. Asking again for the selected set is equally silent.
TEST_F(UnlockablesTest, APadSetThatCannotBeUsedFallsBackToTheDefault) {
    struct Case {
        const char* what;
        int asked;
        bool defaultUsable;
        int selected;
        std::vector<std::string> notes;
    };
    // Every case starts from pad set 6 selected; 5 is won with its pictures,
    // 7 is locked with its pictures, 8 is won without them.
    const Case cases[] = {
        {"a usable set", 5, true, 5, {"P0"}},
        {"random", 999, true, 999, {"P0"}},
        {"a locked set", 7, true, 0, {"P0"}},
        {"a set without pictures", 8, true, 0, {"P0"}},
        {"an unknown set", 42, true, 0, {"P0"}},
        {"the selected set again", 6, true, 6, {}},
        {"a locked set, the default locked too", 7, false, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The manager is rebuilt for every row, but the scratch directory and the settings file
        // are shared, so the setup below puts each of them into a known state again.
        PanelManager::reset();
        PanelManager* panels = PanelManager::getInstance();
        panels->loadSetting();
        usablePanel(5);
        usablePanel(6);
        panels->addNewID(7);
        writeFile(panels->getCheckFilename(7));
        panels->addNewID(8)->unlocked = true;
        std::filesystem::remove(w() + panels->getCheckFilename(8));
        // Set 6 is selected while nobody listens, so its own notification is not counted. The
        // default is locked only after that, which leaves the starting point the same in every
        // row.
        panels->setSelect(6);
        panels->getPanel(0)->unlocked = c.defaultUsable;
        recorder_->seen.clear();
        recorder_->listen();

        panels->setSelect(c.asked);
        EXPECT_EQ(panels->getSelectedID(), c.selected);
        // The fall-back is written to the settings too: after asking for 7 the stored value is 0,
        // not 7 and not the earlier 6.
        EXPECT_EQ(storedSetting(PanelManager::SETTING_KEY), c.selected);
        EXPECT_EQ(recorder_->seen, c.notes);
        panels->deleteObserver(recorder_);
    }
}

TEST_F(UnlockablesTest, ABackgroundSelectionAlsoSelectsItsCharacter) {
    BackgroundManager* backgrounds = BackgroundManager::getInstance();
    CharacterManager* characters = CharacterManager::getInstance();
    backgrounds->loadSetting();
    usableBackground(4);
    // The character belongs to the background's entry, and setSelect reads it from there. It must
    // also be unlocked, or the character manager would pick a fall-back in place of 6.
    backgrounds->getBackground(4)->character = 6;
    unlockCharacter(6);
    recorder_->listen();

    backgrounds->setSelect(4);
    EXPECT_EQ(backgrounds->getSelectedID(), 4);
    EXPECT_EQ(characters->getSelectedID(), 6);
    EXPECT_EQ(storedSetting(BackgroundManager::SETTING_KEY), 4);
    // The background is announced before the character it brings along, so the order of the two
    // entries is part of the check.
    EXPECT_EQ(recorder_->seen, (std::vector<std::string>{"B0", "C0"}));

    // Back to the starting background, which brings the character the
    // packaged database gives it.
    backgrounds->setSelect(0);
    EXPECT_EQ(backgrounds->getSelectedID(), 0);
    EXPECT_EQ(characters->getSelectedID(), backgrounds->getBackground(0)->character);
    // A locked background falls back to the default like a pad set.
    backgrounds->addNewID(5);
    writeFile("BGB_5.png");
    // Background 4 is selected first so that the fall-back shows: without this step 0 would
    // already be the selection and the check could not tell a fall-back from no change.
    backgrounds->setSelect(4);
    backgrounds->setSelect(5);
    EXPECT_EQ(backgrounds->getSelectedID(), 0);
    EXPECT_EQ(storedSetting(BackgroundManager::SETTING_KEY), 0);
}

// The choice is tried in steps: the asked character, then 3, then 0, and if none is unlocked the
// current one stays. Asking for unknown 42 with only 0 won besides the starting character gives 0,
// while asking for locked 5 with neither 3 nor 0 won keeps 1 and notifies nobody.
TEST_F(UnlockablesTest, ACharacterThatCannotBeChosenFallsBackToThreeThenZero) {
    struct Case {
        const char* what;
        std::vector<int> unlocked;  // besides the starting character 1
        int asked;
        int selected;
        int notes;
    };
    const Case cases[] = {
        {"a won character", {5}, 5, 5, 1},
        {"0 stands for 3", {3}, 0, 3, 1},
        {"a negative id stands for 3", {3}, -4, 3, 1},
        {"a locked one gives 3", {3}, 5, 3, 1},
        {"an unknown one without 3 gives 0", {0}, 42, 0, 1},
        {"neither 3 nor 0 keeps the choice", {}, 5, 1, 0},
        {"the current one is kept", {3}, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CharacterManager::reset();
        CharacterManager* characters = CharacterManager::getInstance();
        ASSERT_EQ(characters->getSelectedID(), music_select::DEFAULT_CHARACTER_ID);
        // Character 5 is known but still locked here; only a row that lists it among the unlocked
        // ones makes it usable.
        characters->addNewID(5);
        for (int id : c.unlocked) {
            unlockCharacter(id);
        }
        recorder_->seen.clear();
        // Just the character callback is registered, so the number of entries in seen equals the
        // number of character notifications.
        characters->addObserver(recorder_, static_cast<CharacterManager::Callback>(
                                               &unlockables_test::Recorder::onCharacter));
        characters->setSelect(c.asked);
        EXPECT_EQ(characters->getSelectedID(), c.selected);
        EXPECT_EQ(static_cast<int>(recorder_->seen.size()), c.notes);
        characters->deleteObserver(recorder_);
    }
    CharacterManager::reset();
    unlockCharacter(0);
    unlockCharacter(2);
    // Characters 0 and 2 have been unlocked beside the starting character 1, yet the count is 1,
    // because only character 2 is included.
    EXPECT_EQ(CharacterManager::getInstance()->countCanUse(), 1)
        << "characters 0 and 1 do not count";
}

TEST_F(UnlockablesTest, RandomPicksOnlyUsableItemsAndGamesNeverSeeTheRandomEntry) {
    PanelManager* panels = PanelManager::getInstance();
    panels->loadSetting();
    usablePanel(5);
    usablePanel(6);
    panels->addNewID(7);  // locked, pictures there
    writeFile(panels->getCheckFilename(7));
    panels->addNewID(8)->unlocked = true;  // won, pictures missing

    // Without "random" selected there is nothing to draw.
    panels->setSelect(5);
    panels->calcRandom();
    // A draw does nothing unless the random entry is selected, so the choice still has its
    // starting value and a game gets the selected set 5 itself.
    EXPECT_EQ(panels->getRandomChoice(), music_select::DEFAULT_PANEL_ID);
    EXPECT_EQ(panels->getSelectedInGame(), 5);

    panels->setSelect(music_select::PANEL_RONDOM_ID);
    EXPECT_EQ(storedSetting(PanelManager::SETTING_KEY), music_select::PANEL_RONDOM_ID);
    // Until the first draw a game gets the default set, never the id of the random entry, which
    // has no pictures of its own to show.
    EXPECT_EQ(panels->getSelectedInGame(), music_select::DEFAULT_PANEL_ID) << "before any draw";
    std::map<int, int> drawn;
    // With three usable sets and even picks, the chance that 300 draws miss one of them is about 3
    // * (2/3)^300, far too small to make the comparison below fail by luck.
    for (int i = 0; i < 300; ++i) {
        panels->calcRandom();
        EXPECT_EQ(panels->getSelectedInGame(), panels->getRandomChoice());
        ++drawn[panels->getSelectedInGame()];
    }
    std::set<int> ids;
    for (const auto& [id, n] : drawn) {
        ids.insert(id);
    }
    // Set 0 is usable from the start, 5 and 6 were made usable above. Locked 7, picture-less 8 and
    // the random entry itself must not turn up.
    EXPECT_EQ(ids, (std::set<int>{0, 5, 6}));

    // With no usable item left the last pick stays.
    const int last = panels->getRandomChoice();
    for (int id : {0, 5, 6}) {
        panels->getPanel(id)->unlocked = false;
    }
    // The draw now has no candidates. It has to leave the earlier choice alone rather than pick
    // from an empty list or go back to the default.
    panels->calcRandom();
    EXPECT_EQ(panels->getRandomChoice(), last);
}

TEST_F(UnlockablesTest, TheWonItemsAndTheSelectionsComeBackAtTheNextStart) {
    MusicDB* db = MusicDB::getInstance();
    // Database rows and settings are written before either manager is loaded, so everything
    // checked below must have been read back by loadSetting.
    ASSERT_TRUE(db->addPanel(5));
    ASSERT_TRUE(db->addBackground(4, 6));
    writeFile("panel_5_P.plist");
    writeFile("BGB_4.png");
    engine::UserDefault* store = engine::UserDefault::getInstance();
    store->setIntegerForKey(PanelManager::SETTING_KEY, 5);
    store->setIntegerForKey(BackgroundManager::SETTING_KEY, 4);
    ASSERT_TRUE(store->flush());
    // The character is unlocked before the backgrounds load, because loading selects background 4
    // and with it character 6; still locked, it would be replaced by a fall-back.
    unlockCharacter(6);

    PanelManager* panels = PanelManager::getInstance();
    BackgroundManager* backgrounds = BackgroundManager::getInstance();
    EXPECT_EQ(panels->getSelectedID(), -1) << "nothing is selected before the settings are read";
    panels->loadSetting();
    backgrounds->loadSetting();
    EXPECT_EQ(panels->getSelectedID(), 5);
    ASSERT_NE(panels->getPanel(5), nullptr);
    EXPECT_TRUE(panels->getPanel(5)->unlocked);
    EXPECT_EQ(backgrounds->getSelectedID(), 4);
    EXPECT_EQ(backgrounds->getBackground(4)->character, 6);
    EXPECT_EQ(CharacterManager::getInstance()->getSelectedID(), 6);
    // The random entry counts as present although no check file was written for it, so it can be
    // chosen without a download.
    EXPECT_TRUE(panels->isResourceExist(music_select::PANEL_RONDOM_ID));

    // A stored selection whose pictures went missing starts at the default.
    PanelManager::reset();
    std::filesystem::remove(w() + "panel_5_P.plist");
    // The file was removed behind the file utilities' back, so a remembered lookup could still
    // report it as present until the entries are dropped.
    engine::FileUtils::getInstance()->purgeCachedEntries();
    PanelManager::getInstance()->loadSetting();
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 0);
    EXPECT_FALSE(PanelManager::getInstance()->isResourceExist(5));
    // ... and takes them once they are there again.
    writeFile("panel_5_P.plist");
    EXPECT_TRUE(PanelManager::getInstance()->isResourceExist(5));
    // The child's choice was kept meanwhile: the next reading (at start-up,
    // once the story has handed its presents out again) selects it.
    EXPECT_EQ(storedSetting(PanelManager::SETTING_KEY), 5);
    PanelManager::getInstance()->loadSetting();
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 5);
}

TEST_F(UnlockablesTest, TheLevelUpStageFollowsTheStory) {
    struct Case {
        int index, count, stage;
    };
    // The last step wins over the threshold: index 20 is stage 2 in a story of 42, but stage 3 in
    // one of 21, where it is the last index. Below 20 the stage is 0, and an empty story also
    // gives 0 even though its index has reached the count.
    for (const Case& c : {Case{0, 0, 0}, Case{19, 42, 0}, Case{20, 42, 2}, Case{40, 42, 2},
                          Case{41, 42, 3}, Case{42, 42, 3}, Case{20, 21, 3}}) {
        EXPECT_EQ(CharacterManager::getPemmoIndex(c.index, c.count), c.stage)
            << c.index << " of " << c.count;
    }
    CharacterManager* characters = CharacterManager::getInstance();
    EXPECT_EQ(characters->getPemmoIndex(), 0) << "until the story reports";
    // Progress is passed in from outside and kept: 25 of 42 is at least 20 and short of the last
    // index 41, so the version without arguments gives 2.
    characters->setStoryProgress(25, 42);
    EXPECT_EQ(characters->getPemmoIndex(), 2);
}

TEST_F(UnlockablesTest, PictureAndFileNames) {
    using C = CharacterManager;
    // Stage 2 of character 1 adds "_2" before the side, stage 0 adds nothing, and for characters 4
    // and 6 a stage of 3 leaves the name as it is. The last flag puts "_B" directly before the
    // extension, after the picture number where there is one.
    const std::pair<std::string, std::string> names[] = {
        {C::getPlistnameWithoutPemmoLevelUp(D::GAME_TYPE_TAP, 4, 'R', false),
         "member_tap_4R.plist"},
        {C::getPlistnameWithoutPemmoLevelUp(D::GAME_TYPE_PLAY, 4, 'L', true),
         "member_play_4L_B.plist"},
        {C::getFilenameWithoutPemmoLevelUp(D::GAME_TYPE_PLAY, 2, 'R', 3, false),
         "gakki_play_2R_3.png"},
        {C::getPlistnameWithPemmoLevelUp(D::GAME_TYPE_PLAY, 1, 2, 'R', true),
         "member_play_1_2R_B.plist"},
        {C::getPlistnameWithPemmoLevelUp(D::GAME_TYPE_PLAY, 1, 0, 'R', true),
         "member_play_1R_B.plist"},
        {C::getPlistnameWithPemmoLevelUp(D::GAME_TYPE_TAP, 4, 3, 'L', false),
         "member_tap_4L.plist"},
        {C::getFilenameWithPemmoLevelUp(D::GAME_TYPE_TAP, 1, 3, 'L', 2, true),
         "gakki_tap_1_3L_2_B.png"},
        {C::getFilenameWithPemmoLevelUp(D::GAME_TYPE_TAP, 6, 3, 'L', 2, false),
         "gakki_tap_6L_2.png"},
        {PanelManager::getInstance()->getZipFileName(7), "Panel7.zip"},
        {PanelManager::getInstance()->getCheckFilename(7), "panel_7_P.plist"},
        {BackgroundManager::getInstance()->getZipFileName(7), "BG7.zip"},
        {BackgroundManager::getInstance()->getConfigFileName(7), "BG_Config_7.json"},
        {BackgroundManager::getInstance()->getCheckFilename(7), "BGB_7.png"},
    };
    for (const auto& [got, want] : names) {
        EXPECT_EQ(got, want);
    }
    // Without a content server there is nowhere to download from.
    server::ServerSettings::reset();
    std::string error;
    ASSERT_TRUE(server::ServerSettings::current().setBaseUrl(server::ServerSettings::BASE_CONTENT,
                                                             "none", error));
    // With "none" as content address the URL is an empty string, not an archive name without a
    // host in front.
    EXPECT_EQ(PanelManager::getInstance()->getURL(7), "");
}

// Only a whole number from 0 to 8 under "character" is taken; 3 stands in for everything else. The
// rows try both ends of the range (0 and 8 pass, -1 and 9 do not), other JSON types, text that
// breaks off or goes on after the object, and 1e300, which does not fit into an int and so must be
// rejected before it is converted.
TEST_F(UnlockablesTest, TheCharacterOfABackgroundConfiguration) {
    const std::pair<const char*, int> cases[] = {
        {R"({"character":5})", 5},
        {R"({"character":0, "other":"x"})", 0},
        {R"({"character":8})", 8},
        {R"({})", 3},
        {R"([5])", 3},
        {R"(5)", 3},
        {R"({"character":)", 3},
        {"", 3},
        {R"({"character":"5"})", 3},
        {R"({"character":2.5})", 3},
        {R"({"character":9})", 3},
        {R"({"character":-1})", 3},
        {R"({"character":1e300})", 3},
        {R"({"character":5} trailing)", 3},
    };
    for (const auto& [text, character] : cases) {
        EXPECT_EQ(BackgroundManager::parseConfigCharacter(text), character) << text;
    }
}

TEST_F(UnlockablesTest, GenreColoursAreKeptInTheDatabase) {
    GenreColorManager* colors = GenreColorManager::getInstance();
    EXPECT_EQ(colors->getGenre(77), nullptr);
    colors->setGenre(77, 10, 20, 30);
    colors->setGenre(78, 1, 2, 3);
    // The second call for 77 replaces 10, 20, 30 with 200, 100, 50. Genre 78 is set in between, so
    // the update has to find its entry by id and not just change the last one.
    colors->setGenre(77, 200, 100, 50);  // updates, does not add
    ASSERT_TRUE(colors->saveToDB());

    GenreColorManager::reset();
    // The manager was reset after saving, so these values come from the database and not from
    // memory. Genre 79 was never set and stays null after loading as well.
    const GenreColorManager::S_GENRE* g = GenreColorManager::getInstance()->getGenre(77);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->id, 77);
    EXPECT_EQ(std::vector<int>({g->r, g->g, g->b}), std::vector<int>({200, 100, 50}));
    ASSERT_NE(GenreColorManager::getInstance()->getGenre(78), nullptr);
    EXPECT_EQ(GenreColorManager::getInstance()->getGenre(79), nullptr);
}

TEST_F(UnlockablesTest, ADownloadIsRefusedWhileOneRunsAndWithoutAServer) {
    std::string error;
    auto& settings = server::ServerSettings::current();
    PanelManager* panels = PanelManager::getInstance();
    panels->loadSetting();
    recorder_->listen();

    ASSERT_TRUE(settings.setBaseUrl(server::ServerSettings::BASE_CONTENT, "none", error));
    // Without a server the refusal is reported twice: by the return value and by P2. The manager
    // is not left in the downloading state, so a later attempt is still possible.
    EXPECT_FALSE(panels->download(5));
    EXPECT_FALSE(panels->isDownloading());
    EXPECT_EQ(recorder_->seen, (std::vector<std::string>{"P2"}));

    // Nothing polls the jobs here, so the first download stays in flight.
    ASSERT_TRUE(
        settings.setBaseUrl(server::ServerSettings::BASE_CONTENT, "http://127.0.0.1:9/", error));
    recorder_->seen.clear();
    EXPECT_FALSE(panels->download(music_select::PANEL_RONDOM_ID));
    EXPECT_TRUE(panels->download(5));
    EXPECT_TRUE(panels->isDownloading());
    // The two P2 entries come from refusing the random entry and from refusing set 6; the accepted
    // download adds none. Refusing set 6 must not disturb the running one, so the downloading id
    // remains 5.
    EXPECT_FALSE(panels->download(6));
    EXPECT_EQ(panels->getDownloadingID(), 5);
    EXPECT_EQ(recorder_->seen, (std::vector<std::string>{"P2", "P2"}));
    // The other manager downloads on its own.
    EXPECT_TRUE(BackgroundManager::getInstance()->download(5));
}

}  // namespace
