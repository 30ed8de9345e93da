#pragma once
// The story: a fixed table of steps, each due once a medal count is reached,
// some handing out a present (a pad set, a background or a character), and
// the album pages that group its scenes. Only the step after the pointer is
// ever tested, so the story moves strictly in order. The pointer is not
// stored: every start replays it silently from the medals (calcInitEvent),
// so only the steps that fall due while the game runs are shown.
//
// Main thread only.

#include <cstddef>
#include <map>
#include <vector>

namespace music_select {

class EventManager {
public:
    enum EVENT_TYPE {
        EVENT_ENCOUNTER = 0,
        EVENT_MEDIAN = 1,
        EVENT_CLEAR = 2,
        EVENT_OPENNING = 3,
        EVENT_TUTORIAL_MEDIAN = 4,
        EVENT_TUTORIAL_CLEAR = 5,
        EVENT_ENDING = 6,
        EVENT_GET_PANEL = 7,
        EVENT_GET_BACKGROUND = 8,
        EVENT_STAFF_CREDITS = 9,
        EVENT_TYPE_COUNT = 10,
    };
    enum REQUIRE_TYPE {
        REQUIRE_NONE = 0,
        REQUIRE_BRONZE = 1,
        REQUIRE_SILVER = 2,
        REQUIRE_GOLD = 3,
        REQUIRE_TUTORIAL = 4,
        REQUIRE_TYPE_COUNT = 5,
    };
    enum PRESENT_TYPE {
        PRESENT_NONE = 0,
        PRESENT_PANEL = 1,
        PRESENT_BACKGROUND = 2,
        PRESENT_CHARACTER = 3,
        PRESENT_TYPE_COUNT = 4,
    };
    // Medal kinds as the catalogue counts them.
    enum MEDAL_TYPE { MEDAL_RAINBOW = 0, MEDAL_BRONZE = 1, MEDAL_SILVER = 2, MEDAL_GOLD = 3 };

    // Columns of a story row, in order.
    enum UNLOCK_COLUMN {
        COLUMN_EVENT_ID,
        COLUMN_EVENT_TYPE,
        COLUMN_REQUIRE_TYPE,
        COLUMN_REQUIRE_COUNT,
        COLUMN_PRESENT_TYPE,
        COLUMN_PRESENT_ID,
        COLUMN_CHARACTER_ID,
        UNLOCK_COLUMNS,
    };
    static constexpr int UNLOCK_ROWS = 42;
    static const int UNLOCK_DATA[UNLOCK_ROWS][UNLOCK_COLUMNS];
    // Page id, then up to three event ids (-1: none).
    static constexpr int MEMORY_COLUMNS = 4;
    static constexpr int MEMORY_PAGES = 9;
    static const int MEMORY_DATA[MEMORY_PAGES][MEMORY_COLUMNS];

    // Limits a row must keep to. Character ids are those of the band.
    static constexpr int CHARACTER_ID_MAX = 8;
    static constexpr int REQUIRE_COUNT_MAX = 9999;
    static constexpr int ITEM_ID_MAX = 9999;

    static constexpr const char* KEY_OPENNING_END = "kUD_OPENNING_END";
    static constexpr const char* KEY_TUTORIAL_GAME_START_TAP = "kUD_TUTORIAL_GAME_START_TAP";
    static constexpr const char* KEY_TUTORIAL_GAME_START_GAME = "kUD_TUTORIAL_GAME_START_GAME";

    struct S_STORY_DATA {
        int storyIndex = 0;  // 1-based position in the story
        int requireType = REQUIRE_NONE;
        int requireCount = 0;
        int eventId = 0;
        int presentIndex = -1;
        int characterId = 0;
    };
    struct S_EVENT_DATA {
        int eventId = 0;
        int eventType = 0;
        int storyIndex = 0;
        int presentIndex = -1;
        int characterId = 0;
        bool shown = false;
    };
    struct S_PRESENT_DATA {
        int presentIndex = 0;  // 1-based among the steps with a present
        int albumIndex = -1;   // 1-based among pad sets and backgrounds; -1 for characters
        int presentType = PRESENT_NONE;
        int presentId = 0;
        int storyIndex = 0;
        int eventId = 0;
        // What the nearest step at or before this one with a requirement asks.
        int requireType = REQUIRE_NONE;
        int requireCount = 0;
        bool got = false;
    };
    struct S_MEMORY_DATA {
        int pageId = 0;
        int eventIds[MEMORY_COLUMNS - 1] = {-1, -1, -1};
    };

    static EventManager* getInstance();
    // Forgets the process-wide manager (tests call this between cases).
    static void reset();

    // Builds the records from tables of that shape. A row with a number out
    // of range (or an event id used twice) is left out with a log line;
    // false when anything was left out. Pad-set and background presents are
    // registered with their managers, remembering the step that hands them
    // out. The pointer starts again before the first step.
    bool parseData(const int (*rows)[UNLOCK_COLUMNS], int rowCount,
                   const int (*pages)[MEMORY_COLUMNS], int pageCount);

    // At the end of start-up: consumes, unseen and without selecting, every
    // step already due, sets the start-of-play tutorial flags the opening
    // stands for, then the pad-set and background choices are read again.
    void calcInitEvent();

    bool canDoNextStory() const;
    bool hasNextStory() const;
    const S_STORY_DATA* getNextStory() const;
    // Consumes the next step: its scene counts as seen, its present is
    // granted (and, with select, chosen), and the pointer moves past it.
    void addMyStoryIndex(bool select);
    // -1 before the first step, else the 0-based position last consumed.
    int getStoryPointer() const { return pointer_; }

    const S_EVENT_DATA* getEventData(int eventId) const;
    S_EVENT_DATA* getEventDataNotConst(int eventId);
    const S_STORY_DATA* getStoryData(int storyIndex) const;
    const std::vector<S_STORY_DATA>& getStoryDatas() const { return stories_; }
    const S_PRESENT_DATA* getPresentData(int presentIndex) const;
    const std::vector<S_PRESENT_DATA>& getPresentDatas() const { return presents_; }
    const S_MEMORY_DATA* getMemoryData(int pageId) const;
    const std::vector<S_MEMORY_DATA>& getMemoryDatas() const { return pages_; }
    // The first step after the given one that asks for medals, or null.
    const S_STORY_DATA* getNextRequire(const S_STORY_DATA* story) const;
    const S_STORY_DATA* getNextRequire(int eventId) const;
    // The character of an event (0 when unknown); without an event, that of
    // the step last consumed (0 before the first).
    int getPlayerID(int eventId) const;
    int getPlayerID() const;

    // The catalogue's medal count of a kind.
    static int getMedalNum(int medalType);

private:
    EventManager();
    void reportProgress() const;

    std::vector<S_STORY_DATA> stories_;
    std::vector<S_EVENT_DATA> events_;
    std::vector<S_PRESENT_DATA> presents_;
    std::vector<S_MEMORY_DATA> pages_;
    std::map<int, std::size_t> eventById_;
    std::map<int, std::size_t> pageById_;
    int pointer_ = -1;
};

}  // namespace music_select
