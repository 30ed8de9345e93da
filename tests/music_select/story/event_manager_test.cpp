// The story pointer is rebuilt from the medals at every start, moves one
// step at a time, grants each step's present, and refuses story data with
// numbers out of range.

#include "music_select/story/EventManager.h"

#include <gtest/gtest.h>

#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/CharacterManager.h"
#include "music_select/unlockables/PanelManager.h"
#include "tests/music_select/story/story_fixture.h"

namespace {

using music_select::BackgroundManager;
using music_select::CharacterManager;
using music_select::EventManager;
using music_select::PanelManager;

using EventManagerTest = story_test::StoryTest;

TEST_F(EventManagerTest, StartReplaysTheStoryFromTheMedals) {
    struct Case {
        int rainbow, bronze, silver, gold;
        int nextStory;  // 0: the story is over
    };
    const Case cases[] = {
        {0, 0, 0, 0, 4},      // opening, lesson and background 1 need nothing
        {3, 0, 0, 0, 4},      // rainbow medals open nothing
        {0, 1, 0, 0, 7},      // the first clear: lesson end, pad set 1, character 3 met
        {0, 3, 0, 0, 9},      // halfway needs 2 bronze, joining 4
        {0, 4, 0, 0, 12},     // then silver
        {0, 50, 15, 0, 24},   // 14 silver reach story 22, 16 are needed for 24
        {0, 50, 50, 23, 34},  // gold from story 32 on
        {0, 0, 50, 50, 4},    // strictly in order: no bronze, nothing past story 3
        {0, 50, 50, 50, 0},   // everything, up to the last present
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "medals " << c.rainbow << "/" << c.bronze << "/"
                                        << c.silver << "/" << c.gold);
        EventManager::reset();
        setMedals(c.rainbow, c.bronze, c.silver, c.gold);
        story()->calcInitEvent();
        EXPECT_FALSE(story()->canDoNextStory());
        const EventManager::S_STORY_DATA* next = story()->getNextStory();
        EXPECT_EQ(next ? next->storyIndex : 0, c.nextStory);
        EXPECT_EQ(story()->getStoryPointer(), (c.nextStory ? c.nextStory : 43) - 2);
        // Everything passed counts as seen; nothing after it.
        for (const EventManager::S_STORY_DATA& s : story()->getStoryDatas()) {
            const bool passed = c.nextStory == 0 || s.storyIndex < c.nextStory;
            EXPECT_EQ(story()->getEventData(s.eventId)->shown, passed) << "story " << s.storyIndex;
        }
    }
}

TEST_F(EventManagerTest, TheOpeningSetsTheLessonsFromTheMedals) {
    struct Case {
        int rainbow, bronze;
        bool startGame, startTap;
    };
    const Case cases[] = {
        {0, 0, true, true},
        {1, 0, false, true},
        {0, 1, true, false},
        {1, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "rainbow " << c.rainbow << " bronze " << c.bronze);
        engine::UserDefault* store = engine::UserDefault::getInstance();
        for (const char* key :
             {EventManager::KEY_OPENNING_END, EventManager::KEY_TUTORIAL_GAME_START_GAME,
              EventManager::KEY_TUTORIAL_GAME_START_TAP}) {
            store->setBoolForKey(key, false);
        }
        EventManager::reset();
        setMedals(c.rainbow, c.bronze, 0, 0);
        story()->calcInitEvent();
        EXPECT_TRUE(flag(EventManager::KEY_OPENNING_END));
        EXPECT_EQ(flag(EventManager::KEY_TUTORIAL_GAME_START_GAME), c.startGame);
        EXPECT_EQ(flag(EventManager::KEY_TUTORIAL_GAME_START_TAP), c.startTap);
    }
    // Once the opening was seen, a later start leaves the lessons alone.
    engine::UserDefault::getInstance()->setBoolForKey(EventManager::KEY_TUTORIAL_GAME_START_TAP,
                                                      false);
    EventManager::reset();
    setMedals(0, 0, 0, 0);
    story()->calcInitEvent();
    EXPECT_FALSE(flag(EventManager::KEY_TUTORIAL_GAME_START_TAP));
}

TEST_F(EventManagerTest, OnlyTheNextStepIsTestedAndConsumingMovesOnByOne) {
    setMedals(0, 0, 0, 0);
    EXPECT_EQ(story()->getStoryPointer(), -1);
    EXPECT_EQ(story()->getNextStory()->storyIndex, 1);
    EXPECT_EQ(story()->getPlayerID(), 0);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(story()->canDoNextStory());
        story()->addMyStoryIndex(false);
    }
    EXPECT_TRUE(flag(EventManager::KEY_OPENNING_END));
    EXPECT_EQ(story()->getStoryPointer(), 2);
    EXPECT_TRUE(story()->hasNextStory());
    EXPECT_FALSE(story()->canDoNextStory());  // story 4 wants a bronze medal
    setMedals(0, 1, 0, 0);
    EXPECT_TRUE(story()->canDoNextStory());
    story()->addMyStoryIndex(false);
    EXPECT_EQ(story()->getNextStory()->storyIndex, 5);
    EXPECT_EQ(story()->getPlayerID(), 1);
    EXPECT_EQ(story()->getPlayerID(6), 3);
    EXPECT_EQ(story()->getPlayerID(99), 0);
    // The level-up art follows the story.
    EXPECT_EQ(CharacterManager::getInstance()->getPemmoIndex(), 0);

    // The level-up art changes from the twentieth step on.
    setMedals(0, 99, 99, 99);
    while (story()->getStoryPointer() < 19) {
        story()->addMyStoryIndex(false);
    }
    EXPECT_EQ(CharacterManager::getInstance()->getPemmoIndex(), 0);
    story()->addMyStoryIndex(false);
    EXPECT_EQ(CharacterManager::getInstance()->getPemmoIndex(), 2);

    // Past the last step nothing is due and consuming does nothing.
    while (story()->canDoNextStory()) {
        story()->addMyStoryIndex(false);
    }
    EXPECT_FALSE(story()->hasNextStory());
    EXPECT_EQ(story()->getStoryPointer(), EventManager::UNLOCK_ROWS - 1);
    story()->addMyStoryIndex(false);
    EXPECT_EQ(story()->getStoryPointer(), EventManager::UNLOCK_ROWS - 1);
    EXPECT_EQ(CharacterManager::getInstance()->getPemmoIndex(), 3);
}

TEST_F(EventManagerTest, PresentsAreRegisteredAtOnceAndGrantedWhenTheirStepIsConsumed) {
    // Registered, locked, with the step that hands them out.
    story();
    const music_select::S_PANEL* panel = PanelManager::getInstance()->getPanel(1);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->storyIndex, 5);
    EXPECT_FALSE(panel->unlocked);
    ASSERT_NE(BackgroundManager::getInstance()->getBackground(3), nullptr);
    EXPECT_EQ(BackgroundManager::getInstance()->getBackground(3)->storyIndex, 8);
    // Character 3 is met in the story only: no entry until it joins.
    ASSERT_EQ(CharacterManager::getInstance()->getCharacter(3), nullptr);

    // Their pictures are in place, so choosing them sticks.
    writeFile(PanelManager::getInstance()->getCheckFilename(1));
    writeFile(BackgroundManager::getInstance()->getCheckFilename(1));
    writeFile(BackgroundManager::getInstance()->getCheckFilename(3));
    setMedals(0, 4, 0, 0);
    story()->addMyStoryIndex(true);  // opening
    story()->addMyStoryIndex(true);  // lesson
    story()->addMyStoryIndex(true);  // background 1
    EXPECT_TRUE(BackgroundManager::getInstance()->getBackground(1)->unlocked);
    EXPECT_EQ(BackgroundManager::getInstance()->getSelectedID(), 1);
    story()->addMyStoryIndex(true);  // lesson end
    story()->addMyStoryIndex(true);  // pad set 1
    EXPECT_TRUE(PanelManager::getInstance()->getPanel(1)->unlocked);
    EXPECT_EQ(PanelManager::getInstance()->getSelectedID(), 1);
    EXPECT_TRUE(story()->getPresentData(story()->getEventData(5)->presentIndex)->got);
    story()->addMyStoryIndex(true);  // character 3 met
    story()->addMyStoryIndex(true);  // halfway
    // Granted without selecting: unlocked, the choice stays.
    story()->addMyStoryIndex(false);  // background 3
    EXPECT_TRUE(BackgroundManager::getInstance()->getBackground(3)->unlocked);
    EXPECT_EQ(BackgroundManager::getInstance()->getSelectedID(), 1);
    const int usableBefore = CharacterManager::getInstance()->countCanUse();
    story()->addMyStoryIndex(true);  // character 3 joins
    const music_select::S_CHARACTER* three = CharacterManager::getInstance()->getCharacter(3);
    ASSERT_NE(three, nullptr);
    EXPECT_TRUE(three->unlocked);
    EXPECT_EQ(CharacterManager::getInstance()->getSelectedID(), 3);
    EXPECT_EQ(CharacterManager::getInstance()->countCanUse(), usableBefore + 1);
}

TEST_F(EventManagerTest, PresentsKnowTheirAlbumPlaceAndWhatTheyAsked) {
    struct Case {
        int eventId, albumIndex, presentType, presentId, requireType, requireCount;
    };
    const Case cases[] = {
        {3, 1, EventManager::PRESENT_BACKGROUND, 1, EventManager::REQUIRE_TUTORIAL, 0},
        {5, 2, EventManager::PRESENT_PANEL, 1, EventManager::REQUIRE_BRONZE, 1},
        {9, -1, EventManager::PRESENT_CHARACTER, 3, EventManager::REQUIRE_BRONZE, 4},
        {41, 16, EventManager::PRESENT_PANEL, 8, EventManager::REQUIRE_GOLD, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.eventId);
        const EventManager::S_EVENT_DATA* event = story()->getEventData(c.eventId);
        ASSERT_NE(event, nullptr);
        const EventManager::S_PRESENT_DATA* p = story()->getPresentData(event->presentIndex);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->eventId, c.eventId);
        EXPECT_EQ(p->albumIndex, c.albumIndex);
        EXPECT_EQ(p->presentType, c.presentType);
        EXPECT_EQ(p->presentId, c.presentId);
        EXPECT_EQ(p->requireType, c.requireType);
        EXPECT_EQ(p->requireCount, c.requireCount);
    }
    EXPECT_EQ(story()->getPresentDatas().size(), 23u);
    // The next goal after meeting character 3 is its halfway scene.
    const EventManager::S_STORY_DATA* goal = story()->getNextRequire(6);
    ASSERT_NE(goal, nullptr);
    EXPECT_EQ(goal->storyIndex, 7);
    EXPECT_EQ(story()->getNextRequire(42), nullptr);
    ASSERT_NE(story()->getMemoryData(9), nullptr);
    EXPECT_EQ(story()->getMemoryData(9)->eventIds[2], -1);
    EXPECT_EQ(story()->getMemoryDatas().size(), 9u);
}

TEST_F(EventManagerTest, RowsWithNumbersOutOfRangeAreLeftOut) {
    const int good[EventManager::UNLOCK_COLUMNS] = {1, 3, 0, 0, 0, 0, 1};
    struct Case {
        const char* what;
        int column, value;
    };
    const Case cases[] = {
        {"event id", EventManager::COLUMN_EVENT_ID, 0},
        {"event type", EventManager::COLUMN_EVENT_TYPE, 10},
        {"negative event type", EventManager::COLUMN_EVENT_TYPE, -1},
        {"requirement type", EventManager::COLUMN_REQUIRE_TYPE, 5},
        {"requirement count", EventManager::COLUMN_REQUIRE_COUNT, -3},
        {"present type", EventManager::COLUMN_PRESENT_TYPE, 4},
        {"present id", EventManager::COLUMN_PRESENT_ID, -1},
        {"character", EventManager::COLUMN_CHARACTER_ID, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int rows[3][EventManager::UNLOCK_COLUMNS];
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < EventManager::UNLOCK_COLUMNS; ++k) {
                rows[r][k] = good[k];
            }
            rows[r][EventManager::COLUMN_EVENT_ID] = r + 1;
        }
        rows[1][c.column] = c.value;
        EXPECT_FALSE(story()->parseData(rows, 3, nullptr, 0));
        ASSERT_EQ(story()->getStoryDatas().size(), 2u);
        EXPECT_EQ(story()->getStoryData(2)->eventId, 3);
        EXPECT_EQ(story()->getEventData(2), nullptr);
    }
    // A character present must name a band member; an event id only once.
    int rows[3][EventManager::UNLOCK_COLUMNS] = {
        {1, 2, 0, 0, 3, 12, 1}, {2, 0, 0, 0, 0, 0, 1}, {2, 1, 0, 0, 0, 0, 1}};
    EXPECT_FALSE(story()->parseData(rows, 3, nullptr, 0));
    EXPECT_EQ(story()->getStoryDatas().size(), 1u);
    // An album page may name only known events.
    const int pages[2][EventManager::MEMORY_COLUMNS] = {{1, 2, -1, -1}, {2, 2, 7, -1}};
    EXPECT_FALSE(story()->parseData(rows, 3, pages, 2));
    EXPECT_NE(story()->getMemoryData(1), nullptr);
    EXPECT_EQ(story()->getMemoryData(2), nullptr);
    // The shipped tables are clean.
    EXPECT_TRUE(story()->parseData(EventManager::UNLOCK_DATA, EventManager::UNLOCK_ROWS,
                                   EventManager::MEMORY_DATA, EventManager::MEMORY_PAGES));
    EXPECT_EQ(story()->getStoryDatas().size(), 42u);
}

}  // namespace
