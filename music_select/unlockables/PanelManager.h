#pragma once
// The pad sets the child has won, the one chosen for games (or "random"),
// and their downloads. The selection survives a restart in the key-value
// store; the won sets live in the music database.

#include <string>
#include <vector>

#include "music_select/unlockables/UnlockableManager.h"

namespace music_select {

extern const int PANEL_RONDOM_ID;
extern const int INIT_PANELS[];
extern const int INIT_PANELS_COUNT;
extern const int DEFAULT_PANEL_ID;

struct S_PANEL {
    int id = 0;
    int storyIndex = -1;  // the story that hands it out, once the story is read
    bool unlocked = false;
    bool resourcesPresent = false;
};

class PanelManager : public UnlockableManager<PanelManager, S_PANEL> {
public:
    static constexpr const char* SETTING_KEY = "kUD_PANEL_ID";
    static constexpr const char* DOWNLOAD_TAG = "PanelManagerDownload";

    static PanelManager* getInstance();
    // Forgets the process-wide manager (tests call this between cases).
    static void reset();

    S_PANEL* getPanel(int id) { return find(id); }

    std::string getZipFileName(int id) const override;
    std::string getURL(int id) const override;
    std::string getCheckFilename(int id) const override;

private:
    PanelManager();
    std::vector<int> loadSavedIds() override;
    void onInstalled(S_PANEL& e) override;
    void saveToDB(const S_PANEL& e) override;
};

}  // namespace music_select
