/*
 * Turns the fixed story and album tables into lookup records and walks one pointer along the
 * steps. Parsing fills vectors in table order, with maps from event and page ids to positions, and
 * links steps, events and presents by 1-based indexes. The usual cycle is to ask whether the next
 * step is due, then consume it, which marks its scene shown, unlocks its present in the character,
 * background or pad-set manager and advances the pointer. At start-up the same cycle runs silently
 * in a loop, driven by the current medal counts. Each parse and each consumed step passes the
 * position on to the character manager.
 */
#include "music_select/story/EventManager.h"

#include "app/services/GameServices.h"
#include "engine/base/log.h"
#include "engine/platform/user_default.h"
#include "music_select/catalogue/ShopMusicsManager.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/CharacterManager.h"
#include "music_select/unlockables/PanelManager.h"

namespace music_select {

// event id, event type, requirement type, requirement count, present type,
// present id, character id
const int EventManager::UNLOCK_DATA[UNLOCK_ROWS][UNLOCK_COLUMNS] = {
    {1, 3, 0, 0, 0, 0, 1},   {2, 4, 4, 0, 0, 0, 1},   {3, 8, 0, 0, 2, 1, 1},
    {4, 5, 1, 1, 0, 0, 1},   {5, 7, 0, 0, 1, 1, 1},   {6, 0, 0, 0, 0, 0, 3},
    {7, 1, 1, 2, 0, 0, 3},   {8, 8, 0, 0, 2, 3, 3},   {9, 2, 1, 4, 3, 3, 3},
    {10, 7, 0, 0, 1, 3, 3},  {11, 0, 0, 0, 0, 0, 4},  {12, 1, 2, 6, 0, 0, 4},
    {13, 8, 0, 0, 2, 4, 4},  {14, 2, 2, 8, 3, 4, 4},  {15, 7, 0, 0, 1, 4, 4},
    {16, 0, 0, 0, 0, 0, 5},  {17, 1, 2, 10, 0, 0, 5}, {18, 8, 0, 0, 2, 5, 5},
    {19, 2, 2, 12, 3, 5, 5}, {20, 7, 0, 0, 1, 5, 5},  {21, 0, 0, 0, 0, 0, 2},
    {22, 1, 2, 14, 0, 0, 2}, {23, 8, 0, 0, 2, 2, 2},  {24, 2, 2, 16, 3, 2, 2},
    {25, 7, 0, 0, 1, 2, 2},  {26, 0, 0, 0, 0, 0, 6},  {27, 1, 2, 18, 0, 0, 6},
    {28, 8, 0, 0, 2, 6, 6},  {29, 2, 2, 20, 3, 6, 6}, {30, 7, 0, 0, 1, 6, 6},
    {31, 0, 0, 0, 0, 0, 7},  {32, 1, 3, 22, 0, 0, 7}, {33, 8, 0, 0, 2, 7, 7},
    {34, 2, 3, 24, 3, 7, 7}, {35, 7, 0, 0, 1, 7, 7},  {36, 0, 0, 0, 0, 0, 8},
    {37, 1, 3, 26, 0, 0, 8}, {38, 8, 0, 0, 2, 8, 8},  {39, 2, 3, 30, 3, 8, 8},
    {40, 6, 0, 0, 0, 0, 1},  {42, 9, 0, 0, 0, 0, 1},  {41, 7, 0, 0, 1, 8, 8},
};

// The numbers after the page id are event ids, not step positions, and the two differ near the
// end: event 42 stands before event 41 in the story table, so it is step 41 and event 41 is step
// 42.
const int EventManager::MEMORY_DATA[MEMORY_PAGES][MEMORY_COLUMNS] = {
    {1, 1, 2, 4},    {2, 6, 7, 9},    {3, 11, 12, 14}, {4, 16, 17, 19}, {5, 21, 22, 24},
    {6, 26, 27, 29}, {7, 31, 32, 34}, {8, 36, 37, 39}, {9, 40, 42, -1},
};

namespace {

// Returns a reference to the static pointer itself, so getInstance() can fill it and reset() can
// clear it.
EventManager*& instance() {
    static EventManager* manager = nullptr;
    return manager;
}

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Why a story row cannot be used, or null when it can.
const char* rowFault(const int* row, const std::map<int, size_t>& known) {
    using E = EventManager;
    // Checks run in column order and the first failure is the one reported, so a row with several
    // bad numbers logs just one reason.
    if (!inRange(row[E::COLUMN_EVENT_ID], 1, E::ITEM_ID_MAX)) {
        return "event id out of range";
    }
    // The map holds accepted rows only. An id first seen in a rejected row is therefore still free
    // for a later row.
    if (known.count(row[E::COLUMN_EVENT_ID])) {
        return "event id used twice";
    }
    if (!inRange(row[E::COLUMN_EVENT_TYPE], 0, E::EVENT_TYPE_COUNT - 1)) {
        return "event type out of range";
    }
    if (!inRange(row[E::COLUMN_REQUIRE_TYPE], 0, E::REQUIRE_TYPE_COUNT - 1)) {
        return "requirement type out of range";
    }
    if (!inRange(row[E::COLUMN_REQUIRE_COUNT], 0, E::REQUIRE_COUNT_MAX)) {
        return "requirement count out of range";
    }
    if (!inRange(row[E::COLUMN_PRESENT_TYPE], 0, E::PRESENT_TYPE_COUNT - 1)) {
        return "present type out of range";
    }
    if (!inRange(row[E::COLUMN_PRESENT_ID], 0, E::ITEM_ID_MAX)) {
        return "present id out of range";
    }
    // Character presents have a tighter limit than other items: id 9 passes the general check
    // above but fails here, since the highest character id is 8.
    if (row[E::COLUMN_PRESENT_TYPE] == E::PRESENT_CHARACTER &&
        !inRange(row[E::COLUMN_PRESENT_ID], 0, E::CHARACTER_ID_MAX)) {
        return "present character out of range";
    }
    if (!inRange(row[E::COLUMN_CHARACTER_ID], 0, E::CHARACTER_ID_MAX)) {
        return "character id out of range";
    }
    return nullptr;
}

}  // namespace

EventManager* EventManager::getInstance() {
    if (!instance()) {
        // The constructor parses the tables and calls the pad-set, background and character
        // managers before this pointer is set. Code reached from those calls must not ask for this
        // instance, or it would start constructing another one.
        instance() = new EventManager();
    }
    return instance();
}

// Records handed out earlier belong to the deleted manager, so pointers to them must not be kept
// across this call.
void EventManager::reset() {
    delete instance();
    instance() = nullptr;
}

EventManager::EventManager() {
    parseData(UNLOCK_DATA, UNLOCK_ROWS, MEMORY_DATA, MEMORY_PAGES);
}

// Every record is rebuilt, so pointers and references into the old ones are no longer valid
// afterwards. A null table counts as empty and is not an error.
bool EventManager::parseData(const int (*rows)[UNLOCK_COLUMNS], int rowCount,
                             const int (*pages)[MEMORY_COLUMNS], int pageCount) {
    stories_.clear();
    events_.clear();
    presents_.clear();
    pages_.clear();
    eventById_.clear();
    pageById_.clear();
    pointer_ = -1;
    bool clean = true;

    int lastRequireType = REQUIRE_NONE;
    int lastRequireCount = 0;
    int albumCount = 0;
    for (int r = 0; rows && r < rowCount; ++r) {
        const int* row = rows[r];
        if (const char* fault = rowFault(row, eventById_)) {
            engine::log("EventManager: story row %d left out: %s", r + 1, fault);
            clean = false;
            continue;
        }
        S_STORY_DATA story;
        // Counted from the accepted rows, not from r, so a row left out leaves no gap and index
        // minus one stays the position in stories_.
        story.storyIndex = static_cast<int>(stories_.size()) + 1;
        story.requireType = row[COLUMN_REQUIRE_TYPE];
        story.requireCount = row[COLUMN_REQUIRE_COUNT];
        story.eventId = row[COLUMN_EVENT_ID];
        story.characterId = row[COLUMN_CHARACTER_ID];
        // Remembers the latest requirement for presents on later rows that have none of their own.
        // Event 10 asks for nothing, so its pad set carries the 4 bronze medals of event 9.
        if (story.requireType != REQUIRE_NONE) {
            lastRequireType = story.requireType;
            lastRequireCount = story.requireCount;
        }
        const int presentType = row[COLUMN_PRESENT_TYPE];
        if (presentType != PRESENT_NONE) {
            S_PRESENT_DATA present;
            present.presentIndex = static_cast<int>(presents_.size()) + 1;
            // Characters take no album number and do not advance the counter. The presents of
            // events 3, 5 and 8 get 1, 2 and 3, the character of event 9 gets -1, and event 10
            // continues with 4.
            present.albumIndex = presentType == PRESENT_CHARACTER ? -1 : ++albumCount;
            present.presentType = presentType;
            present.presentId = row[COLUMN_PRESENT_ID];
            present.storyIndex = story.storyIndex;
            present.eventId = story.eventId;
            present.requireType = lastRequireType;
            present.requireCount = lastRequireCount;
            presents_.push_back(present);
            // Must be set before the event record below copies it and before the story is pushed,
            // as both take their own copy.
            story.presentIndex = present.presentIndex;
            if (presentType == PRESENT_PANEL) {
                PanelManager::getInstance()->addNewID(present.presentId)->storyIndex =
                    story.storyIndex;
            } else if (presentType == PRESENT_BACKGROUND) {
                BackgroundManager::getInstance()->addNewID(present.presentId)->storyIndex =
                    story.storyIndex;
            }
        }
        S_EVENT_DATA event;
        event.eventId = story.eventId;
        event.eventType = row[COLUMN_EVENT_TYPE];
        event.storyIndex = story.storyIndex;
        event.presentIndex = story.presentIndex;
        event.characterId = story.characterId;
        // The size before the push is the position the event is about to take.
        eventById_[event.eventId] = events_.size();
        events_.push_back(event);
        stories_.push_back(story);
    }

    // Pages come after the story rows because their ids are checked against the finished event
    // map. One unknown id drops the whole page, so leaving out story row 7 would also lose page 2,
    // which lists event 7.
    for (int p = 0; pages && p < pageCount; ++p) {
        const int* page = pages[p];
        bool ok = page[0] >= 1 && !pageById_.count(page[0]);
        for (int i = 1; ok && i < MEMORY_COLUMNS; ++i) {
            ok = page[i] == -1 || eventById_.count(page[i]) > 0;
        }
        if (!ok) {
            engine::log("EventManager: album page %d left out", p + 1);
            clean = false;
            continue;
        }
        S_MEMORY_DATA memory;
        memory.pageId = page[0];
        for (int i = 1; i < MEMORY_COLUMNS; ++i) {
            memory.eventIds[i - 1] = page[i];
        }
        pageById_[memory.pageId] = pages_.size();
        pages_.push_back(memory);
    }
    reportProgress();
    return clean;
}

int EventManager::getMedalNum(int medalType) {
    if (GameCatalogue* catalogue = GameServices::current().catalogue.get()) {
        return catalogue->getMedalNum(medalType);
    }
    return ShopMusicsManager::getInstance()->getMedalNum(medalType);
}

const EventManager::S_STORY_DATA* EventManager::getNextStory() const {
    // A pointer of -1 gives position 0. Once the last of 42 steps is consumed, the pointer is 41,
    // the next position is 42 and the result is null.
    const size_t next = pointer_ < 0 ? 0 : static_cast<size_t>(pointer_) + 1;
    return next < stories_.size() ? &stories_[next] : nullptr;
}

bool EventManager::hasNextStory() const {
    return getNextStory() != nullptr;
}

bool EventManager::canDoNextStory() const {
    const S_STORY_DATA* next = getNextStory();
    if (!next) {
        return false;
    }
    // Medals are compared, never spent: 4 bronze medals satisfy event 4 (1 needed), event 7 (2)
    // and event 9 (4) alike.
    switch (next->requireType) {
        case REQUIRE_NONE:
        case REQUIRE_TUTORIAL:
            return true;
        case REQUIRE_BRONZE:
            return getMedalNum(MEDAL_BRONZE) >= next->requireCount;
        case REQUIRE_SILVER:
            return getMedalNum(MEDAL_SILVER) >= next->requireCount;
        case REQUIRE_GOLD:
            return getMedalNum(MEDAL_GOLD) >= next->requireCount;
        default:
            return false;
    }
}

// Does not test the requirement itself, so callers check canDoNextStory() first. After the last
// step it does nothing.
void EventManager::addMyStoryIndex(bool select) {
    const S_STORY_DATA* next = getNextStory();
    if (!next) {
        return;
    }
    if (S_EVENT_DATA* event = getEventDataNotConst(next->eventId)) {
        event->shown = true;
        if (event->eventType == EVENT_OPENNING) {
            engine::UserDefault* store = engine::UserDefault::getInstance();
            store->setBoolForKey(KEY_OPENNING_END, true);
            store->flush();
        }
    }
    if (next->presentIndex >= 1 && next->presentIndex <= static_cast<int>(presents_.size())) {
        S_PRESENT_DATA& present = presents_[static_cast<size_t>(next->presentIndex - 1)];
        present.got = true;
        switch (present.presentType) {
            case PRESENT_CHARACTER: {
                // The entry may not exist yet: a character met only through
                // the story has none until it joins.
                CharacterManager* characters = CharacterManager::getInstance();
                characters->addNewID(present.presentId)->unlocked = true;
                if (select) {
                    characters->setSelect(present.presentId);
                }
                break;
            }
            case PRESENT_BACKGROUND: {
                BackgroundManager* backgrounds = BackgroundManager::getInstance();
                backgrounds->addNewID(present.presentId)->unlocked = true;
                if (select) {
                    backgrounds->setSelect(present.presentId);
                }
                break;
            }
            case PRESENT_PANEL: {
                PanelManager* panels = PanelManager::getInstance();
                panels->addNewID(present.presentId)->unlocked = true;
                if (select) {
                    panels->setSelect(present.presentId);
                }
                break;
            }
            default:
                break;
        }
    }
    // Moves last, so everything above works on the step being consumed.
    pointer_ = pointer_ < 0 ? 0 : pointer_ + 1;
    reportProgress();
}

void EventManager::calcInitEvent() {
    engine::UserDefault* store = engine::UserDefault::getInstance();
    // Ends because each pass consumes one step and the test fails at an unmet requirement or the
    // end of the story. With 2 bronze medals it passes events 1 to 8 and stops before event 9,
    // which needs 4, leaving the pointer at 7.
    while (canDoNextStory()) {
        const S_STORY_DATA* next = getNextStory();
        const S_EVENT_DATA* event = getEventData(next->eventId);
        // The flag has to be read before addMyStoryIndex() below, which sets it for the opening
        // event. On later starts it is already stored, so the tutorial flags are left as they are.
        if (event && event->eventType == EVENT_OPENNING &&
            !store->getBoolForKey(KEY_OPENNING_END)) {
            // The medals tell which start-of-play lessons count as seen.
            const int rainbow = getMedalNum(MEDAL_RAINBOW);
            if (getMedalNum(MEDAL_BRONZE) > 0) {
                store->setBoolForKey(KEY_OPENNING_END, true);
                store->flush();
                store->setBoolForKey(KEY_TUTORIAL_GAME_START_GAME, true);
                store->flush();
                if (rainbow >= 1) {
                    store->setBoolForKey(KEY_TUTORIAL_GAME_START_TAP, true);
                    store->flush();
                }
            } else {
                store->setBoolForKey(KEY_OPENNING_END, true);
                store->flush();
                if (rainbow <= 0) {
                    store->setBoolForKey(KEY_TUTORIAL_GAME_START_GAME, true);
                    store->flush();
                }
                store->setBoolForKey(KEY_TUTORIAL_GAME_START_TAP, true);
                store->flush();
            }
        }
        addMyStoryIndex(false);
    }
    // Read after the loop, when the presents of the steps already due have been marked unlocked.
    PanelManager::getInstance()->loadSetting();
    BackgroundManager::getInstance()->loadSetting();
}

const EventManager::S_EVENT_DATA* EventManager::getEventData(int eventId) const {
    auto it = eventById_.find(eventId);
    return it == eventById_.end() ? nullptr : &events_[it->second];
}

EventManager::S_EVENT_DATA* EventManager::getEventDataNotConst(int eventId) {
    auto it = eventById_.find(eventId);
    return it == eventById_.end() ? nullptr : &events_[it->second];
}

const EventManager::S_STORY_DATA* EventManager::getStoryData(int storyIndex) const {
    if (storyIndex < 1 || storyIndex > static_cast<int>(stories_.size())) {
        return nullptr;
    }
    return &stories_[static_cast<size_t>(storyIndex - 1)];
}

const EventManager::S_PRESENT_DATA* EventManager::getPresentData(int presentIndex) const {
    if (presentIndex < 1 || presentIndex > static_cast<int>(presents_.size())) {
        return nullptr;
    }
    return &presents_[static_cast<size_t>(presentIndex - 1)];
}

const EventManager::S_MEMORY_DATA* EventManager::getMemoryData(int pageId) const {
    auto it = pageById_.find(pageId);
    return it == pageById_.end() ? nullptr : &pages_[it->second];
}

const EventManager::S_STORY_DATA* EventManager::getNextRequire(const S_STORY_DATA* story) const {
    if (!story) {
        return nullptr;
    }
    // The 1-based index of the given step is also the 0-based position of the one after it, so the
    // search skips the step itself. From event 4 it passes events 5 and 6 and returns event 7. A
    // tutorial requirement counts as well: from event 1 the answer is event 2.
    for (size_t i = static_cast<size_t>(story->storyIndex); i < stories_.size(); ++i) {
        if (stories_[i].requireType != REQUIRE_NONE) {
            return &stories_[i];
        }
    }
    return nullptr;
}

const EventManager::S_STORY_DATA* EventManager::getNextRequire(int eventId) const {
    const S_EVENT_DATA* event = getEventData(eventId);
    return event ? getNextRequire(getStoryData(event->storyIndex)) : nullptr;
}

int EventManager::getPlayerID(int eventId) const {
    const S_EVENT_DATA* event = getEventData(eventId);
    return event ? event->characterId : 0;
}

int EventManager::getPlayerID() const {
    return pointer_ < 0 ? 0 : stories_[static_cast<size_t>(pointer_)].characterId;
}

void EventManager::reportProgress() const {
    // Reports the 0-based position, with 0 standing both for nothing consumed and for the first
    // step consumed.
    CharacterManager::getInstance()->setStoryProgress(pointer_ < 0 ? 0 : pointer_,
                                                      static_cast<int>(stories_.size()));
}

}  // namespace music_select
