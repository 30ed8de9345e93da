#pragma once
// The backgrounds of the game screen the child has won, the one chosen (or
// "random"), and their downloads. Each background brings a character, which
// is selected with it; a downloaded background names its character in its
// configuration file. The selection survives a restart in the key-value
// store; the won backgrounds and their characters live in the music database.

#include <string>
#include <vector>

#include "music_select/unlockables/UnlockableManager.h"

namespace music_select {

extern const int BACKGROUND_RANDOM_ID;
extern const int INIT_BACKGROUNDS[];
extern const int INIT_BACKGROUNDS_COUNT;
extern const int DEFAULT_BACKGROUND_ID;

struct S_BACKGROUND {
    int id = 0;
    int storyIndex = -1;  // the story that hands it out, once the story is read
    int character = 0;    // the character that comes with it
    bool unlocked = false;
    bool resourcesPresent = false;
};

class BackgroundManager : public UnlockableManager<BackgroundManager, S_BACKGROUND> {
public:
    static constexpr const char* SETTING_KEY = "kUD_BACKGROUND_ID";
    static constexpr const char* DOWNLOAD_TAG = "BackgroundManagerDownload";
    // The random entry shows the starting character.
    static constexpr int RANDOM_CHARACTER = 1;
    // The character of a downloaded background whose configuration is
    // missing or unreadable.
    static constexpr int UNKNOWN_CHARACTER = 3;

    static BackgroundManager* getInstance();
    // Forgets the process-wide manager (tests call this between cases).
    static void reset();

    S_BACKGROUND* getBackground(int id) { return find(id); }

    // The far and near layers of the background a game shows.
    std::string getFarFilename() const;
    std::string getNearFilename() const;

    std::string getConfigFileName(int id) const;
    std::string getZipFileName(int id) const override;
    std::string getURL(int id) const override;
    std::string getCheckFilename(int id) const override;
    // The chooser's thumbnail.
    std::string getImageFilename(int id) const;

    // The character a configuration text names: its number "character",
    // a whole number 0..8, else UNKNOWN_CHARACTER.
    static int parseConfigCharacter(const std::string& text);

private:
    BackgroundManager();
    void onNewEntry(S_BACKGROUND& e) override;
    std::vector<int> loadSavedIds() override;
    void onSelected(S_BACKGROUND& e) override;
    void onInstalled(S_BACKGROUND& e) override;
    void saveToDB(const S_BACKGROUND& e) override;
};

}  // namespace music_select
