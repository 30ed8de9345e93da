// The achievement views count what is left to each present and to the next
// story step, never below zero; a present already won says so, the lesson's
// present asks for the lesson. The present pop-up shows one present's cell
// and goes away on a tap once it has popped up, or on Back.

#include <gtest/gtest.h>

#include "engine/menu/menu.h"
#include "music_select/select/album/MusicSelectAchieveButton.h"
#include "music_select/select/album/MusicSelectAchieveLayer.h"
#include "music_select/select/album/MusicSelectConfirmPresent.h"
#include "music_select/story/SpriteSheetUses.h"
#include "tests/music_select/select/story_popup_fixture.h"
#include "tests/support/layout_boxes.h"
#include "util/CommonNumber.h"

namespace {

using engine::Node;
using music_select::EventManager;
using music_select::MusicSelectAchieveButton;
using music_select::MusicSelectAchieveLayer;
using music_select::MusicSelectAchieveScroll;
using music_select::MusicSelectConfirmPresent;
using Tag = MusicSelectAchieveScroll::CELL_TAG;
using tapband_test::boxIn;
using tapband_test::describe;
using tapband_test::overlaps;
using tapband_test::within;

// Reads the count a present cell shows. Gives -1 when the cell has no collect node, or that node
// has no number in it; a real count is never negative, so the two cannot be confused.
int remainingShown(Node* cell) {
    Node* collect = cell->getChildByTag(Tag::TAG_COLLECT);
    auto* number = dynamic_cast<common::CommonNumber*>(
        collect ? collect->getChildByTag(Tag::TAG_REMAINING) : nullptr);
    return number ? number->getValue() : -1;
}

using AchievementsTest = story_popup_test::StoryPopupTest;

// Whether a present counts as won follows the medals the story started with, while the number left
// follows the medals held now. The table sets the two apart where they differ.
TEST_F(AchievementsTest, EveryPresentShowsWhatIsLeftToWinIt) {
    struct Case {
        const char* what;
        int bronze, silver;            // at start
        int laterBronze, laterSilver;  // medals won since, not yet played out
        int present;                   // present index
        bool got, lesson;
        int remaining;  // -1: no count shown
    };
    // The number left is the goal less the medals held. Background 3 shows 1 with one bronze, so
    // its goal is 2; with 30 bronze the difference would be -28 and the cell shows 0. Background 4
    // shows 4 with two silver, a goal of 6, whatever the four bronze.
    const Case cases[] = {
        {"the lesson's background before the first clear", 0, 0, 0, 0, 1, true, false, -1},
        {"pad set 1 before the first clear", 0, 0, 0, 0, 2, false, false, 1},
        {"pad set 1 after it", 1, 0, 1, 0, 2, true, false, -1},
        {"background 3 with one bronze", 1, 0, 1, 0, 3, false, false, 1},
        {"character 3 with one bronze", 1, 0, 1, 0, 4, false, false, 3},
        {"background 4 counts silver", 4, 2, 4, 2, 6, false, false, 4},
        {"met since the start but not played out: 0, never below", 1, 0, 30, 0, 3, false, false, 0},
    };
    // The pop-ups hold the thumbnails' sheet for the cells they build.
    ASSERT_TRUE(music_select::SpriteSheetUses::getInstance()->acquire("thumbnail.plist"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: drop the story of the case before, start a new one with the first set
        // of medals, then change the medals without playing the story on.
        EventManager::reset();
        startWithMedals(0, c.bronze, c.silver, 0);
        setMedals(0, c.laterBronze, c.laterSilver, 0);
        Node* cell =
            MusicSelectAchieveScroll::createPresentCell(*story()->getPresentData(c.present));
        // The clear mark and the lock exclude each other, so a cell shows exactly one of them.
        EXPECT_EQ(cell->getChildByTag(Tag::TAG_CLEAR) != nullptr, c.got || c.lesson);
        EXPECT_EQ(cell->getChildByTag(Tag::TAG_LOCK) != nullptr, !c.got && !c.lesson);
        EXPECT_EQ(remainingShown(cell), c.remaining);
        if (c.remaining >= 0) {
            ASSERT_NE(cell->getChildByTag(Tag::TAG_PICTURE), nullptr);
            // The picture of a present still to be won is darkened: its red is 153 where an
            // untinted picture has 255.
            EXPECT_EQ(cell->getChildByTag(Tag::TAG_PICTURE)->getColor().r, 153);
        }
    }
}

// The list is one cell longer than the number of presents, because cell 0 is the medal tally.
TEST_F(AchievementsTest, TheListShowsTheTallyThenEveryPresent) {
    startWithMedals(2, 5, 1, 0);
    // The arguments are rainbow, bronze, silver and gold. Gold rises from 0 to 7 after the start,
    // so a tally of 7 shows that it counts the medals held now, not those at the start.
    setMedals(2, 5, 1, 7);
    MusicSelectAchieveLayer* list = MusicSelectAchieveLayer::create();
    ASSERT_NE(list, nullptr);
    scene_->addChild(list, 118, 118);
    list->openAnimation();
    // Lets the opening animation finish before the list is inspected.
    seconds(0.3);
    EXPECT_EQ(list->getName(), "MusicSelectAchieveLayer");
    MusicSelectAchieveScroll* scroll = list->getScroll();
    EXPECT_EQ(scroll->getCellCount(), static_cast<int>(story()->getPresentDatas().size()) + 1);
    // Gold, silver, bronze, rainbow from the left.
    const int counts[] = {7, 1, 5, 2};
    // The four counts have consecutive tags from TAG_TALLY_COUNT_FIRST, in the order they stand on
    // screen.
    for (int k = 0; k < 4; ++k) {
        auto* number = dynamic_cast<common::CommonNumber*>(
            scroll->getCell(0)->getChildByTag(MusicSelectAchieveScroll::TAG_TALLY_COUNT_FIRST + k));
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->getValue(), counts[k]);
    }
    // The thumbnails' sheet is held while the list is up.
    EXPECT_EQ(music_select::SpriteSheetUses::getInstance()->getUseCount("thumbnail.plist"), 1);
}

// Follows one button through a goal taken from the story, goals set by hand and no goal at all.
TEST_F(AchievementsTest, TheNextGoalButtonShowsTheNextStepsMedalAndCountUpTo99) {
    step("From the story: after the first clear the next step wants 2 bronze, 1 more");
    startWithMedals(0, 1, 0, 0);
    int taps = 0;
    MusicSelectAchieveButton* button =
        MusicSelectAchieveButton::create([&](engine::Ref*) { ++taps; });
    ASSERT_NE(button, nullptr);
    // The button is a menu item, so it gets its taps through a menu.
    engine::Menu* menu = engine::Menu::create(button);
    scene_->addChild(menu, 113, 113);
    button->setPosition(engine::Vec2(192.f, 100.f));
    step();
    // Looks the number up anew on each call, so it stays right if the button swaps the node, and
    // gives -1 if there is none.
    auto number = [&] {
        auto* n = dynamic_cast<common::CommonNumber*>(
            button->getChildByTag(MusicSelectAchieveButton::TAG_NUMBER));
        return n ? n->getValue() : -1;
    };
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(number(), 1);
    tapNode(button);
    EXPECT_EQ(taps, 1);

    step("Counts above 99 show 99; other medals update the pictures in place");
    button->setAchievementSprite(EventManager::REQUIRE_GOLD, 150);
    EXPECT_EQ(number(), 99);
    // The same number of children after a change of medal shows that the old picture was reused or
    // replaced, not left under the new one.
    const size_t children = button->getChildrenCount();
    button->setAchievementSprite(EventManager::REQUIRE_SILVER, 3);
    EXPECT_EQ(number(), 3);
    EXPECT_EQ(button->getChildrenCount(), children);

    step("With no medal to ask for the button hides and takes no taps");
    button->setAchievementSprite(EventManager::REQUIRE_NONE, 0);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    // updateFromStory() works out the goal itself. With 50 bronze, silver and gold the story has
    // no medal left to ask for, so the button stays hidden.
    startWithMedals(0, 50, 50, 50);
    button->updateFromStory();
    EXPECT_FALSE(button->isVisible());
}

// With the generated pictures at their fixed points, each medal clears its
// caption and count, and nothing leaves the strip or cell that holds it.
TEST_F(AchievementsTest, MedalsAndTheirWordsKeepToTheirStripAndCells) {
    // With no medals won there are still presents to win, which the last step needs for its locked
    // cells.
    startWithMedals(0, 0, 0, 0);
    // Both boxes are measured in the coordinates of the same node, since nodes with different
    // parents cannot be compared directly. A missing node ends only this helper, not the test.
    auto apart = [](Node* a, Node* b, Node* space) {
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        const engine::Rect ra = boxIn(a, space);
        const engine::Rect rb = boxIn(b, space);
        EXPECT_FALSE(overlaps(ra, rb)) << describe(ra) << " over " << describe(rb);
    };
    // The room has to be given in the coordinates of space, as the box is converted to them.
    auto inside = [](Node* node, Node* space, const engine::Rect& room) {
        ASSERT_NE(node, nullptr);
        const engine::Rect box = boxIn(node, space);
        EXPECT_TRUE(within(box, room)) << describe(box) << " outside " << describe(room);
    };

    step("The next-goal strip: the medal name stays on the strip, under its medal");
    MusicSelectAchieveButton* button = MusicSelectAchieveButton::create([](engine::Ref*) {});
    ASSERT_NE(button, nullptr);
    // The button is not added to a scene here, so no parent holds it while it is measured.
    keep(button);
    const engine::Rect strip(engine::Vec2(0.f, 0.f), MusicSelectAchieveButton::BUTTON_SIZE);
    for (int type :
         {EventManager::REQUIRE_BRONZE, EventManager::REQUIRE_SILVER, EventManager::REQUIRE_GOLD}) {
        SCOPED_TRACE(type);
        button->setAchievementSprite(type, 5);
        Node* caption = button->getChildByTag(MusicSelectAchieveButton::TAG_MEDAL_TEXT);
        inside(caption, button, strip);
        apart(button->getChildByTag(MusicSelectAchieveButton::TAG_MEDAL), caption, button);
    }

    step("The tally: each medal between the title and its count, all in the cell");
    Node* tally = MusicSelectAchieveScroll::createTallyCell();
    const engine::Rect cell(engine::Vec2(0.f, 0.f), tally->getContentSize());
    Node* title = tally->getChildByTag(MusicSelectAchieveScroll::TAG_TALLY_TITLE);
    inside(title, tally, cell);
    // Medal k and count k belong together by their tags. The medal must clear both its count and
    // the title, which is shared by all four.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        Node* medal = tally->getChildByTag(MusicSelectAchieveScroll::TAG_TALLY_MEDAL_FIRST + k);
        Node* count = tally->getChildByTag(MusicSelectAchieveScroll::TAG_TALLY_COUNT_FIRST + k);
        inside(medal, tally, cell);
        inside(count, tally, cell);
        apart(medal, count, tally);
        apart(medal, title, tally);
    }

    step("A locked present: its medal over the name, both on the white strip");
    ASSERT_TRUE(music_select::SpriteSheetUses::getInstance()->acquire("thumbnail.plist"));
    int locked = 0;
    for (const EventManager::S_PRESENT_DATA& present : story()->getPresentDatas()) {
        Node* card = MusicSelectAchieveScroll::createPresentCell(present);
        Node* medal = card->getChildByTag(Tag::TAG_MEDAL);
        // A cell without a medal picture asks for none, so there is no layout to check.
        if (!medal) {
            continue;
        }
        SCOPED_TRACE(present.albumIndex);
        ++locked;
        Node* name = card->getChildByTag(Tag::TAG_MEDAL_TEXT);
        apart(medal, name, card);
        // The white strip is found by its place as the first child of the background, so adding a
        // child before it would make this measure the wrong node. Its box is converted to the
        // card's coordinates to match the others.
        Node* white = card->getChildByTag(Tag::TAG_BACKGROUND)->getChildren().at(0);
        const engine::Rect whiteBox = boxIn(white, card);
        inside(medal, card, whiteBox);
        inside(name, card, whiteBox);
    }
    // Without this the loop could skip each present and still pass.
    EXPECT_GT(locked, 0);
}

// Runs the pop-up twice, closed once by a tap and once by Back. Either way it has to leave the
// scene, report its closing once and play the closing sound.
TEST_F(AchievementsTest, ThePresentPopUpGoesOnATapOnceUpOrOnBack) {
    startWithMedals(0, 1, 0, 0);
    // An index that no present has gives no pop-up at all.
    EXPECT_EQ(MusicSelectConfirmPresent::create(999), nullptr);
    for (const bool back : {false, true}) {
        SCOPED_TRACE(back ? "Back" : "tap");
        int closed = 0;
        MusicSelectConfirmPresent* present = MusicSelectConfirmPresent::create(3);
        ASSERT_NE(present, nullptr);
        EXPECT_EQ(present->getName(), "MusicSelectConfirmPresent");
        present->setCloseCallback([&](MusicSelectConfirmPresent*) { ++closed; });
        present->setPosition(engine::Vec2(192.f, 341.5f));
        scene_->addChild(present, 24, 24);
        // Keeps the pop-up alive after it leaves the scene, so that its parent can still be
        // checked.
        keep(present);
        step();
        // Clears the sounds played so far, so that the one found at the end belongs to the
        // closing.
        takeEffects();
        if (back) {
            // Back comes one step after the pop-up is added and works at once; it does not wait
            // for the opening to end, as a tap must.
            pressBack();
            step();
        } else {
            // A tap while it pops up is swallowed and changes nothing.
            tapAndStep(engine::Vec2(192.f, 341.f));
            EXPECT_EQ(present->getParent(), scene_);
            // Long enough for the opening to end. The next tap lands near a corner, far from the
            // pop-up's centre, and closes it all the same.
            seconds(0.3);
            tapAndStep(engine::Vec2(20.f, 20.f));
        }
        EXPECT_EQ(present->getParent(), nullptr);
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(contains(takeEffects(), "se8812.mp3"));
    }
}

}  // namespace
