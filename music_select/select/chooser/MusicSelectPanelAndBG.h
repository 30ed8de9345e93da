#pragma once
// The pad set and background chooser: a main page with the current pad set
// and background and a change button each, and a list page for each kind.
// Choosing goes through the managers, which store it at once (a background
// also brings its character); the chooser itself stores nothing. A locked
// item shows how it is won, a won item whose pictures are missing says so;
// both notices sit at tag 24 and keep the Back key from closing the chooser.

#include "music_select/select/album/MusicSelectPopupLayer.h"
#include "music_select/select/chooser/MusicSelectChooserScrolls.h"
#include "music_select/select/dialog/ConfirmDialogs.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/PanelManager.h"

namespace music_select {

class MusicSelectPanelAndBG : public MusicSelectPopupLayer,
                              public MusicSelectPanelScrollDelegate,
                              public MusicSelectBackgroundScrollDelegate,
                              public ConfirmDialogDelegate {
public:
    enum PAGE { PAGE_MAIN = 0, PAGE_PANEL = 1, PAGE_BACKGROUND = 2 };
    // Children of the list clip, and of the main page.
    enum TAG {
        TAG_MAIN = 10,
        TAG_PANEL_SCROLL = 11,
        TAG_BACKGROUND_SCROLL = 12,
        TAG_MAIN_MENU = 20,
        TAG_PANEL_PICTURE = 21,
        TAG_BACKGROUND_PICTURE = 22,
        TAG_PANEL_CHANGE = 23,
        TAG_BACKGROUND_CHANGE = 24,
        TAG_PANEL_TITLE = 25,
        TAG_BACKGROUND_TITLE = 26,
    };
    static const engine::Color3B PAGE_COLORS[3];
    static const char* const PAGE_TITLES[3];
    static constexpr float PAGE_TIME = 0.2f;

    static MusicSelectPanelAndBG* create();
    ~MusicSelectPanelAndBG() override;

    int getPage() const { return page_; }
    MusicSelectPanelScroll* getPanelScroll() const { return panelScroll_; }
    MusicSelectBackgroundScroll* getBackgroundScroll() const { return backgroundScroll_; }
    engine::Node* getMainPage() const { return main_; }
    // The notice or present pop-up, or null.
    engine::Node* getNotice() const { return getChildByTag(TAG_NOTICE); }

    void showMain();
    void showPanel();
    void showBackground();
    void onButtonPanel(engine::Ref* sender = nullptr) { showPanel(); }
    void onButtonBG(engine::Ref* sender = nullptr) { showBackground(); }

    void panelScrollConfirmNotDownloaded(MusicSelectPanelScroll* scroll) override;
    void panelScrollConfirmLocked(MusicSelectPanelScroll* scroll, int storyIndex) override;
    void backgroundScrollConfirmNotDownloaded(MusicSelectBackgroundScroll* scroll) override;
    void backgroundScrollConfirmLocked(MusicSelectBackgroundScroll* scroll,
                                       int storyIndex) override;

    int onChangePanel(PanelManager* manager, PanelManager::NOTIFICATION_TYPE type);
    int onChangeBackground(BackgroundManager* manager, BackgroundManager::NOTIFICATION_TYPE type);

protected:
    MusicSelectPanelAndBG() = default;
    bool init() override;
    void onCornerButton() override;

private:
    void buildMain();
    void showList(int page);
    void setPageLook(int page);
    void pageSwitched();
    void openNotDownloaded();
    void openPresent(int storyIndex);
    MusicSelectTableView* listOf(int page) const;

    int page_ = PAGE_MAIN;
    engine::Node* main_ = nullptr;
    MusicSelectPanelScroll* panelScroll_ = nullptr;
    MusicSelectBackgroundScroll* backgroundScroll_ = nullptr;
    bool observing_ = false;
};

}  // namespace music_select
