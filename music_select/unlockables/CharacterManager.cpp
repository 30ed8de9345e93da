/*
 * Keeps the characters met and the single one selected, and builds the names of their picture
 * files. Every change of selection goes through trySelect, which refuses locked or unknown ids and
 * tells the observers; setSelect puts the chain of fall-backs around it. The name builders are
 * static and depend on their arguments alone, so a caller gets the level-up stage from
 * getPemmoIndex first and passes it in.
 */
#include "music_select/unlockables/CharacterManager.h"

#include <cstdio>

namespace music_select {

const int INIT_CHARACTERS[] = {1};
const int INIT_CHARACTERS_COUNT = 1;
const int DEFAULT_CHARACTER_ID = 1;

namespace {

CharacterManager*& characterManager() {
    static CharacterManager* manager = nullptr;
    return manager;
}

const char* typeWord(game::GameDefine::GAME_TYPE type) {
    // Any type other than tap uses the "play" pictures.
    return type == game::GameDefine::GAME_TYPE_TAP ? "tap" : "play";
}

const char* suffix(bool big) {
    return big ? "_B" : "";
}

}  // namespace

CharacterManager* CharacterManager::getInstance() {
    if (!characterManager()) {
        characterManager() = new CharacterManager();
    }
    return characterManager();
}

void CharacterManager::reset() {
    if (CharacterManager* m = characterManager()) {
        // Cleared before the release, so that the accessor never hands out a manager being
        // destroyed.
        characterManager() = nullptr;
        m->release();
    }
}

CharacterManager::CharacterManager() {
    for (int i = 0; i < INIT_CHARACTERS_COUNT; ++i) {
        // Unlocking has to come before setSelect, which would otherwise find nothing it may choose
        // and leave the selection at -1.
        addNewID(INIT_CHARACTERS[i])->unlocked = true;
    }
    setSelect(DEFAULT_CHARACTER_ID);
}

S_CHARACTER* CharacterManager::addNewID(int id) {
    if (S_CHARACTER* c = getCharacter(id)) {
        return c;
    }
    // Adding at the end of a deque leaves pointers to its existing elements valid, so entries
    // handed out earlier survive later additions.
    S_CHARACTER& c = entries_.emplace_back();
    c.id = id;
    return &c;
}

S_CHARACTER* CharacterManager::getCharacter(int id) {
    for (S_CHARACTER& c : entries_) {
        if (c.id == id) {
            return &c;
        }
    }
    return nullptr;
}

// On refusal nothing changes and nobody is notified, which lets setSelect try one id after
// another. The new id is in place before the observers run, so they can read it.
bool CharacterManager::trySelect(int id) {
    const S_CHARACTER* c = getCharacter(id);
    if (!c || !c->unlocked) {
        return false;
    }
    selectedId_ = id;
    callObserver(NOTIFICATION_CHANGE_SELECT);
    return true;
}

void CharacterManager::setSelect(int id) {
    if (id <= 0) {
        // Done before the comparison below, so a request for 0 while 3 is selected changes
        // nothing.
        id = FALLBACK_CHARACTER;
    }
    // Every background selection asks for its character again; the current
    // character is kept then rather than replaced by a fall-back.
    if (id == selectedId_ || trySelect(id)) {
        return;
    }
    // With 1 selected and a request for a locked 7, this picks 3 if it is unlocked, and otherwise
    // 0 is tried. If that fails too, 1 stays and no observer is called.
    if (selectedId_ != FALLBACK_CHARACTER && trySelect(FALLBACK_CHARACTER)) {
        return;
    }
    if (selectedId_ != LAST_FALLBACK_CHARACTER) {
        trySelect(LAST_FALLBACK_CHARACTER);
    }
}

int CharacterManager::countCanUse() const {
    int n = 0;
    for (const S_CHARACTER& c : entries_) {
        // The test on the id leaves out characters 0 and 1 even when they are unlocked.
        n += c.unlocked && c.id > 1 ? 1 : 0;
    }
    return n;
}

// Character 3 with side 'a' in a big tap game gives "member_tap_3a_B.plist".
std::string CharacterManager::getPlistnameWithoutPemmoLevelUp(game::GameDefine::GAME_TYPE type,
                                                              int character, char side, bool big) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "member_%s_%d%c%s.plist", typeWord(type), character, side,
                  suffix(big));
    return buf;
}

// Same pattern with the frame after the side: frame 4 of that character gives
// "gakki_tap_3a_4_B.png".
std::string CharacterManager::getFilenameWithoutPemmoLevelUp(game::GameDefine::GAME_TYPE type,
                                                             int character, char side, int frame,
                                                             bool big) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "gakki_%s_%d%c_%d%s.png", typeWord(type), character, side, frame,
                  suffix(big));
    return buf;
}

std::string CharacterManager::getPlistnameWithPemmoLevelUp(game::GameDefine::GAME_TYPE type,
                                                           int character, int stage, char side,
                                                           bool big) {
    // Stage 0 and all other characters have no stage part in their names, so they take the plain
    // form.
    if (character != LEVEL_UP_CHARACTER || stage == 0) {
        return getPlistnameWithoutPemmoLevelUp(type, character, side, big);
    }
    char buf[96];
    // The stage goes between character and side: stage 2, side 'a', small, in play mode gives
    // "member_play_1_2a.plist".
    std::snprintf(buf, sizeof buf, "member_%s_%d_%d%c%s.plist", typeWord(type), LEVEL_UP_CHARACTER,
                  stage, side, suffix(big));
    return buf;
}

std::string CharacterManager::getFilenameWithPemmoLevelUp(game::GameDefine::GAME_TYPE type,
                                                          int character, int stage, char side,
                                                          int frame, bool big) {
    // The same condition as for the sheet name, and the two must stay alike so that sheet and
    // frames belong to one stage.
    if (character != LEVEL_UP_CHARACTER || stage == 0) {
        return getFilenameWithoutPemmoLevelUp(type, character, side, frame, big);
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "gakki_%s_%d_%d%c_%d%s.png", typeWord(type), LEVEL_UP_CHARACTER,
                  stage, side, frame, suffix(big));
    return buf;
}

// With 30 stories, index 19 gives 0, 20 to 28 give 2 and 29 gives 3; 1 is never returned. The
// first test wins, so the last of only 10 stories still gives 0.
int CharacterManager::getPemmoIndex(int storyIndex, int storyCount) {
    if (storyIndex < LEVEL_UP_FIRST_STORY) {
        return 0;
    }
    return storyIndex >= storyCount - 1 ? 3 : 2;
}

// Only stores the numbers for the getPemmoIndex without arguments. No observer is called, so
// pictures already chosen are not renewed by this.
void CharacterManager::setStoryProgress(int storyIndex, int storyCount) {
    storyIndex_ = storyIndex;
    storyCount_ = storyCount;
}

}  // namespace music_select
