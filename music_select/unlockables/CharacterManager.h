#pragma once
// The band characters the child has met and the one chosen as the play-mode
// partner, and the names of their pictures. The choice is not stored: it
// follows the background's character, the story's rewards and, at start,
// the starting character.

#include <deque>
#include <string>

#include "engine/base/ref.h"
#include "game/chart/GameDefine.h"
#include "util/ObserverManager.h"

namespace music_select {

extern const int INIT_CHARACTERS[];
extern const int INIT_CHARACTERS_COUNT;
extern const int DEFAULT_CHARACTER_ID;

struct S_CHARACTER {
    int id = 0;
    int storyIndex = -1;
    bool unlocked = false;
};

class CharacterManager : public engine::Ref {
public:
    enum NOTIFICATION_TYPE { NOTIFICATION_CHANGE_SELECT = 0 };
    using Callback = int (engine::Ref::*)(CharacterManager*, NOTIFICATION_TYPE);

    // Tried in turn when the asked-for character cannot be chosen.
    static constexpr int FALLBACK_CHARACTER = 3;
    static constexpr int LAST_FALLBACK_CHARACTER = 0;
    // The character whose pictures grow up with the story.
    static constexpr int LEVEL_UP_CHARACTER = 1;
    // From this story on the level-up character shows its second stage.
    static constexpr int LEVEL_UP_FIRST_STORY = 20;

    static CharacterManager* getInstance();
    // Forgets the process-wide manager (tests call this between cases).
    static void reset();

    // The existing entry, or a new locked one at the end.
    S_CHARACTER* addNewID(int id);
    S_CHARACTER* getCharacter(int id);
    const std::deque<S_CHARACTER>& getEntries() const { return entries_; }

    // An id of 0 or below asks for the fall-back. A locked or unknown
    // character falls back to 3, then 0. Asking for the character already
    // chosen keeps it.
    void setSelect(int id);
    int getSelectedID() const { return selectedId_; }
    // Unlocked characters besides the two starting ones.
    int countCanUse() const;

    static std::string getPlistnameWithoutPemmoLevelUp(game::GameDefine::GAME_TYPE type,
                                                       int character, char side, bool big);
    static std::string getFilenameWithoutPemmoLevelUp(game::GameDefine::GAME_TYPE type,
                                                      int character, char side, int frame,
                                                      bool big);
    // The level-up art of character 1 at a stage other than 0; otherwise
    // the same names as without.
    static std::string getPlistnameWithPemmoLevelUp(game::GameDefine::GAME_TYPE type, int character,
                                                    int stage, char side, bool big);
    static std::string getFilenameWithPemmoLevelUp(game::GameDefine::GAME_TYPE type, int character,
                                                   int stage, char side, int frame, bool big);

    // The level-up stage of character 1 for a story progress: 0 before
    // story 20, 3 from the last story on, else 2.
    static int getPemmoIndex(int storyIndex, int storyCount);
    // The stage for the progress the story last reported (0 until then).
    int getPemmoIndex() const { return getPemmoIndex(storyIndex_, storyCount_); }
    // The story tells where it stands whenever it loads or advances.
    void setStoryProgress(int storyIndex, int storyCount);

    void addObserver(engine::Ref* target, Callback callback) {
        observers_.addObserver(target, callback);
    }
    bool deleteObserver(engine::Ref* target) { return observers_.deleteObserver(target); }
    void callObserver(NOTIFICATION_TYPE type) { observers_.callObserver(this, type); }
    void resetObserver() { observers_.resetObserver(); }

private:
    CharacterManager();
    bool trySelect(int id);

    int selectedId_ = -1;
    std::deque<S_CHARACTER> entries_;
    int storyIndex_ = 0;
    int storyCount_ = 0;
    util::ObserverManager<CharacterManager, Callback, NOTIFICATION_TYPE> observers_;
};

}  // namespace music_select
