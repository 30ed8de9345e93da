// The pad set and background chooser: a usable item is chosen through its
// manager (a background brings its character, the main page follows), a won
// item without its pictures says so, a locked one shows how it is won, and
// neither notice lets Back close the chooser. Pages switch one at a time.

#include "music_select/select/chooser/MusicSelectPanelAndBG.h"

#include <gtest/gtest.h>

#include "engine/platform/user_default.h"
#include "engine/sprites/sprite.h"
#include "music_select/select/album/MusicSelectConfirmPresent.h"
#include "music_select/select/chooser/MusicSelectChooserCells.h"
#include "music_select/story/SpriteSheetUses.h"
#include "music_select/unlockables/CharacterManager.h"
#include "tests/music_select/select/story_popup_fixture.h"

namespace {

using engine::Node;
using engine::Vec2;
using music_select::BackgroundManager;
using music_select::CharacterManager;
using music_select::MusicSelectConfirmPresent;
using music_select::MusicSelectItemCell;
using music_select::MusicSelectItemScroll;
using music_select::MusicSelectPanelAndBG;
using music_select::MusicSelectPopupLayer;
using music_select::MusicSelectTableView;
using music_select::PanelManager;

// Opens the chooser on the fixture's scene and finds items by their position in a list, so a test
// can say "entry 2" instead of giving screen coordinates. closed_ counts the calls of the close
// callback and starts at 0 in each test, since gtest builds a new fixture object for each one.
class PanelAndBGTest : public story_popup_test::StoryPopupTest {
protected:
    MusicSelectPanelAndBG* open() {
        MusicSelectPanelAndBG* chooser = MusicSelectPanelAndBG::create();
        EXPECT_NE(chooser, nullptr);
        chooser->setCloseCallback([this](MusicSelectPopupLayer*) { ++closed_; });
        scene_->addChild(chooser, 118, 118);
        // Holds on to the chooser beyond its removal from the scene: tests still call getParent()
        // on it after it has closed.
        keep(chooser);
        chooser->openAnimation();
        // Lets the opening animation run before the first tap or page switch.
        seconds(0.3);
        return chooser;
    }
    // The list's item at index, scrolled into view.
    static MusicSelectItemCell* item(MusicSelectTableView* list, int index) {
        // Two items share a row, even indices on the left: index 5 is row 5 / 2 = 2, right half,
        // since 5 % 2 = 1.
        const int row = index / 2;
        const float top = row * list->getCellSize(0);
        // The last rows cannot reach the top edge, so the offset is capped at the list's maximum.
        // Even a plain check through item() therefore moves the list.
        list->setOffset(std::min(top, list->getMaxOffset()));
        // The result is null when the list has no such row or when that half of the row is empty.
        // Callers that use it without a check rely on the entry being there.
        Node* cell = list->getCell(row);
        return cell ? dynamic_cast<MusicSelectItemCell*>(
                          cell->getChildByTag(index % 2 ? MusicSelectItemScroll::TAG_RIGHT
                                                        : MusicSelectItemScroll::TAG_LEFT))
                    : nullptr;
    }
    // A failed ASSERT in here leaves just this helper, not the calling test, which goes on to its
    // next check.
    void tapItem(MusicSelectTableView* list, int index) {
        MusicSelectItemCell* cell = item(list, index);
        ASSERT_NE(cell, nullptr) << "item " << index;
        tapNode(cell);
    }
    // Compares the displayed frame with the cached frame of that name. A null node, a node that is
    // no sprite and a picture missing from the cache all give false, so a sheet that was not
    // loaded fails the check as well.
    static bool shows(Node* sprite, const std::string& picture) {
        auto* s = dynamic_cast<engine::Sprite*>(sprite);
        engine::SpriteFrame* frame =
            engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(picture);
        return s && frame && s->isFrameDisplayed(frame);
    }
    // Reads the saved setting instead of the manager's own value, to show that a choice was
    // written. The default of -1 keeps "nothing stored" apart from 0, the id of the starting set.
    static int storedPanel() {
        return engine::UserDefault::getInstance()->getIntegerForKey(PanelManager::SETTING_KEY, -1);
    }

    int closed_ = 0;
};

TEST_F(PanelAndBGTest, ChoosingPadSetsThroughTheListWithItsNotices) {
    // After the first clear: pad set 1 won (its pictures not downloaded), 3 onwards locked.
    startWithMedals(0, 1, 0, 0);
    MusicSelectPanelAndBG* chooser = open();
    EXPECT_EQ(chooser->getName(), "MusicSelectPanelAndBG");
    chooser->showPanel();
    seconds(0.3);
    ASSERT_EQ(chooser->getPage(), MusicSelectPanelAndBG::PAGE_PANEL);
    MusicSelectTableView* list = chooser->getPanelScroll();
    // Random, the starting set, then the story's sets in story order.
    EXPECT_EQ(item(list, 0)->getId(), 999);
    // Positions are not ids: positions 0, 1, 2 and 3 hold ids 999, 0, 1 and 3, and the taps below
    // go by position.
    EXPECT_EQ(item(list, 1)->getId(), 0);
    EXPECT_EQ(item(list, 2)->getId(), 1);
    EXPECT_EQ(item(list, 3)->getId(), 3);
    EXPECT_TRUE(item(list, 1)->isFrameVisible());
    EXPECT_FALSE(item(list, 2)->isLocked());
    EXPECT_TRUE(item(list, 3)->isLocked());
    // Empties the effect log, so that the next takeEffects() returns what the tap itself played.
    takeEffects();

    step("Tapping the selected set keeps it and still plays the decide effect");
    tapItem(list, 1);
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 0);
    EXPECT_TRUE(contains(takeEffects(), "se8811.mp3"));

    step("Random is chosen, stored, framed, and shown on the main page");
    tapItem(list, 0);
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 999);
    EXPECT_EQ(storedPanel(), 999);
    EXPECT_TRUE(item(list, 0)->isFrameVisible());
    EXPECT_FALSE(item(list, 1)->isFrameVisible());
    EXPECT_TRUE(
        shows(chooser->getMainPage()->getChildByTag(MusicSelectPanelAndBG::TAG_PANEL_PICTURE),
              "panel_thumbnail_999.png"));

    step("A won set without its pictures shows the not-downloaded notice; Back leaves the chooser");
    // Position 2 is set 1, which is won and so not locked, but its check file has not been written
    // yet.
    tapItem(list, 2);
    Node* notice = chooser->getNotice();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->getName(), "InformationNotDownloaded");
    // A refused tap changes nothing: the selection is still 999 from the step before.
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 999);
    seconds(0.5);  // the cloud has popped up
    pressBack();
    seconds(0.3);
    EXPECT_EQ(chooser->getNotice(), nullptr);
    EXPECT_EQ(chooser->getParent(), scene_);
    EXPECT_FALSE(chooser->isClosing());

    step("Once its pictures are there the same tap chooses it");
    // The file is written while the chooser is open, so the tap has to look for it afresh and not
    // rely on what was there when the list was built.
    writeFile(PanelManager::getInstance()->getCheckFilename(1));
    tapItem(list, 2);
    EXPECT_EQ(chooser->getNotice(), nullptr);
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 1);
    EXPECT_EQ(storedPanel(), 1);

    step("A locked set shows how it is won: the present of the story that hands it out");
    tapItem(list, 3);
    auto* present = dynamic_cast<MusicSelectConfirmPresent*>(chooser->getNotice());
    ASSERT_NE(present, nullptr);
    // Follows the links all the way round: set 3 names a story, that story names the present the
    // pop-up must show, and that present's presentId must be 3 again.
    const int storyIndex = PanelManager::getInstance()->getPanel(3)->storyIndex;
    EXPECT_EQ(present->getPresentIndex(), story()->getStoryData(storyIndex)->presentIndex);
    EXPECT_EQ(story()->getPresentData(present->getPresentIndex())->presentId, 3);
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 1);
    // One step is enough for this pop-up to go, while the cloud notice above was given 0.3
    // seconds.
    pressBack();
    step();
    EXPECT_EQ(chooser->getNotice(), nullptr);
    EXPECT_FALSE(chooser->isClosing());

    step("Without a notice Back closes the chooser from a list page");
    // Back differs from the corner button here: on a list page the corner button returns to the
    // main page, while Back closes the whole chooser.
    pressBack();
    seconds(0.3);
    EXPECT_EQ(chooser->getParent(), nullptr);
    EXPECT_EQ(closed_, 1);
}

TEST_F(PanelAndBGTest, ChoosingABackgroundAlsoChoosesItsCharacter) {
    // Four bronze: backgrounds 1 and 3 and character 3 are won.
    startWithMedals(0, 4, 0, 0);
    // Both won backgrounds get their check files, so tapping them chooses them instead of bringing
    // up the not-downloaded notice.
    writeFile(BackgroundManager::getInstance()->getCheckFilename(1));
    writeFile(BackgroundManager::getInstance()->getCheckFilename(3));
    MusicSelectPanelAndBG* chooser = open();
    chooser->showBackground();
    seconds(0.3);
    MusicSelectTableView* list = chooser->getBackgroundScroll();
    struct Case {
        int index, background, character;
    };
    // The starting background, like "random", brings the starting character.
    const Case cases[] = {
        {3, 3, 3}, {2, 1, 1}, {0, 999, BackgroundManager::RANDOM_CHARACTER}, {3, 3, 3}, {1, 0, 1}};
    // The cases build on one another. Background 3 is chosen again between random and the starting
    // background because those two bring the same character; without it the last tap could pass
    // without setting any character.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "background " << c.background);
        // Makes sure the position holds the expected id first, so a changed list order is reported
        // as such and not as a wrong selection.
        ASSERT_EQ(item(list, c.index)->getId(), c.background);
        tapItem(list, c.index);
        EXPECT_EQ(BackgroundManager::getInstance()->getSelectedID(), c.background);
        EXPECT_EQ(CharacterManager::getInstance()->getSelectedID(), c.character);
        EXPECT_TRUE(shows(
            chooser->getMainPage()->getChildByTag(MusicSelectPanelAndBG::TAG_BACKGROUND_PICTURE),
            "BG_thumbnail_" + std::to_string(c.background) + ".png"));
    }

    step("A locked background opens the present pop-up, which Back closes alone");
    // Positions 0 to 3 are the four usable entries checked above, so position 4 is the first one
    // that four bronze have not won.
    tapItem(list, 4);
    ASSERT_NE(dynamic_cast<MusicSelectConfirmPresent*>(chooser->getNotice()), nullptr);
    pressBack();
    step();
    EXPECT_EQ(chooser->getParent(), scene_);
    EXPECT_FALSE(chooser->isClosing());
}

TEST_F(PanelAndBGTest, AnOddLastRowHasNothingInItsRightHalf) {
    startWithMedals(0, 1, 0, 0);
    // One extra set makes the number of entries odd. The assertion below guards this, because with
    // an even number the last item would fill the right half and there would be no gap to tap.
    PanelManager::getInstance()->addNewID(60);
    ASSERT_EQ(PanelManager::getInstance()->getEntries().size() % 2, 1u);
    MusicSelectPanelAndBG* chooser = open();
    chooser->showPanel();
    seconds(0.3);
    MusicSelectTableView* list = chooser->getPanelScroll();
    // With 7 entries, for example, last is 6: row 3, left half, and nothing to its right.
    const int last = static_cast<int>(PanelManager::getInstance()->getEntries().size()) - 1;
    // This call also scrolls the last row into view, which the row lookup and the tap below depend
    // on.
    ASSERT_NE(item(list, last), nullptr);
    EXPECT_EQ(item(list, last)->getId(), 60);
    Node* row = list->getCell(last / 2);
    EXPECT_EQ(row->getChildByTag(MusicSelectItemScroll::TAG_RIGHT), nullptr);
    takeEffects();
    const engine::Size size = row->getContentSize();
    // Three quarters of the width at half the height is the middle of the empty right half, turned
    // into world coordinates for the tap.
    tapAndStep(row->convertToWorldSpace(Vec2(size.width * 0.75f, size.height / 2.f)));
    EXPECT_TRUE(takeEffects().empty());
    EXPECT_EQ(chooser->getNotice(), nullptr);
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 0);
}

TEST_F(PanelAndBGTest, PagesSwitchOneAtATimeAndTheCornerButtonGoesBack) {
    startWithMedals(0, 0, 0, 0);
    MusicSelectPanelAndBG* chooser = open();
    Node* window = chooser->getChildByTag(MusicSelectPopupLayer::TAG_WINDOW);
    // Compares the window's tint with the page's colour channel by channel; the page constants
    // serve as indices into PAGE_COLORS.
    auto colourIs = [&](int page) {
        const engine::Color3B want = MusicSelectPanelAndBG::PAGE_COLORS[page];
        const engine::Color3B got = window->getColor();
        return got.r == want.r && got.g == want.g && got.b == want.b;
    };
    EXPECT_TRUE(colourIs(MusicSelectPanelAndBG::PAGE_MAIN));
    EXPECT_FALSE(chooser->getPanelScroll()->isVisible());

    step("A second switch while the first runs is ignored");
    // A single step leaves this switch still running. The two requests that follow are dropped and
    // not queued, so the panel page is still the one shown 0.3 seconds later.
    chooser->showPanel();
    step();
    chooser->showBackground();
    chooser->showMain();
    seconds(0.3);
    EXPECT_EQ(chooser->getPage(), MusicSelectPanelAndBG::PAGE_PANEL);
    EXPECT_TRUE(colourIs(MusicSelectPanelAndBG::PAGE_PANEL));
    EXPECT_TRUE(chooser->getPanelScroll()->isVisible());
    EXPECT_FALSE(chooser->getBackgroundScroll()->isVisible());
    EXPECT_FALSE(chooser->getMainPage()->isVisible());

    step("The corner button on a list page returns to the main page");
    tapNode(chooser->getChildByTag(MusicSelectPopupLayer::TAG_CLOSE_MENU)
                ->getChildByTag(MusicSelectPopupLayer::TAG_CLOSE));
    seconds(0.3);
    EXPECT_EQ(chooser->getPage(), MusicSelectPanelAndBG::PAGE_MAIN);
    EXPECT_TRUE(colourIs(MusicSelectPanelAndBG::PAGE_MAIN));
    EXPECT_TRUE(chooser->getMainPage()->isVisible());
    EXPECT_FALSE(chooser->getPanelScroll()->isVisible());
    EXPECT_EQ(chooser->getParent(), scene_);

    step("The change button opens the background page; on the main page the corner closes");
    tapNode(chooser->getMainPage()
                ->getChildByTag(MusicSelectPanelAndBG::TAG_MAIN_MENU)
                ->getChildByTag(MusicSelectPanelAndBG::TAG_BACKGROUND_CHANGE));
    seconds(0.3);
    EXPECT_EQ(chooser->getPage(), MusicSelectPanelAndBG::PAGE_BACKGROUND);
    // The same call does two things: from the background page it returns to the main page, and
    // from there it closes the chooser. The wait between them lets the page switch finish.
    chooser->onButtonBack();
    seconds(0.3);
    chooser->onButtonBack();
    seconds(0.3);
    EXPECT_EQ(chooser->getParent(), nullptr);
    EXPECT_EQ(closed_, 1);
    // Gone for good, it lets the thumbnails' sheet go.
    dropKept();
    step();
    // Read after the kept reference is gone and a step has run, since a chooser that is still
    // alive may hold its use of the sheet.
    EXPECT_EQ(music_select::SpriteSheetUses::getInstance()->getUseCount("thumbnail.plist"), 0);
}

}  // namespace
