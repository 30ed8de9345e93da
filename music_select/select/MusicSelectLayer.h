#pragma once
// The hub of the game: the sky, ground and song scroll of music select, the
// characters standing on the ground, and every pop-up the child opens from
// here (song detail, downloads, deletes, notices, the exit question). It is
// the delegate of all of them and the one place that starts a game: it
// fills the game status, loads the chart, covers the screen with the
// curtain and switches once the game scene has loaded behind it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/menu/MenuLayer.h"
#include "app/transition/EyeCatchLayer.h"
#include "app/transition/ScenePreloadSwitch.h"
#include "engine/scene/layer.h"
#include "music_select/information/AppLinkButtonLayer.h"
#include "music_select/select/MusicSelectHowtoWindow.h"
#include "music_select/select/MusicSelectStatus.h"
#include "music_select/select/album/MusicSelectMemoryLayer.h"
#include "music_select/select/detail/MusicDetailLayer.h"
#include "music_select/select/detail/MusicSelectModeChangeWindow.h"
#include "music_select/select/dialog/ConfirmDelete.h"
#include "music_select/select/dialog/ConfirmDialogs.h"
#include "music_select/select/scroll/MusicSelectScrollLayerImpl.h"
#include "music_select/story/EventLayer.h"
#include "music_select/unlockables/CharacterManager.h"
#include "util/BrowserLauncher.h"

namespace engine {
class Sprite;
}

namespace music_select {

class MusicSelectJumpCharacter;
class ShopMusic;

class MusicSelectLayer : public engine::Layer,
                         public MusicSelectScrollLayerImplDelegate,
                         public MusicDetailLayerDelegate,
                         public MusicSelectModeChangeWindowDelegate,
                         public MusicSelectHowtoWindowDelegate,
                         public ConfirmDialogDelegate,
                         public EyeCatchLayerDelegate,
                         public MenuLayerDelegate,
                         public MusicSelectMemoryLayerDelegate,
                         public EventLayerDelegate,
                         public AppLinkButtonLayerDelegate {
public:
    enum TAG {
        TAG_SKY = 2,
        TAG_SCROLL = 3,
        TAG_BAND_TOP = 4,
        TAG_BAND_BOTTOM = 5,
        TAG_ARROW_LEFT = 6,
        TAG_ARROW_RIGHT = 7,
        TAG_ARROW_MENU = 8,
        TAG_GENRE_GAUGE = 9,
        TAG_GROUND = 10,
        TAG_ACHIEVE_BUTTON = 113,
        TAG_MODE_CHANGE_BUTTON = 114,
        TAG_APP_LINK_BUTTON = 116,
        TAG_MENU = 117,
        TAG_POPUP = 118,
        TAG_GAME_COVER = 120,
        TAG_WEB_COVER = 121,
        TAG_WHITE_COVER = 122,
        TAG_EXIT = 123,
        TAG_JUMP_CHARACTER = 124,  // + i
    };
    static constexpr int DEPTH_EVENT_LAYER = 225;
    static constexpr int DEPTH_CURTAIN = 226;
    static constexpr int MAX_DOWNLOADS = 3;
    static constexpr float SCROLL_BOTTOM = 128.f;
    static constexpr float SCROLL_TOP_MARGIN = 24.f;
    static constexpr float ARROW_ANIMATION_INTERVAL = 10.f;
    static constexpr float CHARACTER_SIZE = 45.f;
    static constexpr float ACHIEVE_BUTTON_FROM_TOP = 96.f;
    static constexpr int TUTORIAL_MUSIC_DIFFICULTY = 1;
    static constexpr int TUTORIAL_INSTRUMENT_ID = 1;
    static constexpr const char* KEY_GAME_SETTING_START_TIME = "kUD_GAME_SETTING_START_TIME";
    // The timing-setting game: a song per mode, its difficulty, the instrument.
    static constexpr int SETTING_TAP_MUSIC_ID = 297;
    static constexpr int SETTING_TAP_MUSIC_DIFFICULTY = 1;
    static constexpr int SETTING_PLAY_MUSIC_ID = 52;
    static constexpr int SETTING_PLAY_MUSIC_DIFFICULTY = 2;
    static constexpr int SETTING_INSTRUMENT_ID = 1;

    // Sky colours by game type (top, bottom).
    static const engine::Color3B SKY_COLOR_TOP[2];
    static const engine::Color3B SKY_COLOR_BOTTOM[2];

    // One character standing on the ground.
    struct S_SHOWN_CHARACTER {
        int id = 0;
        int slot = -1;
        MusicSelectJumpCharacter* node = nullptr;  // a child of the layer
    };
    // Where a slot stands (x from the layer's centre line, y above the
    // bottom) and its depth.
    struct S_SLOT_PLACE {
        float x = 0.f;
        float y = 0.f;
        int depth = 0;
        bool right = false;
    };

    static MusicSelectLayer* create();
    bool init() override;
    ~MusicSelectLayer() override;

    void createView();
    void showMusics();
    // The music of the current game type and character; missing files fall
    // back to character 0, then leave the music as it is.
    static void callBGM();
    static std::string bgmFileName(int gameType, int character);
    void checkPlayTutorial();
    void updateCharacter();

    // Starts a game; false (and a notice) when its chart cannot be loaded,
    // or while another game is starting.
    bool onPlayGame(int musicId, int gameType, int playerType, int difficulty, int instrumentId,
                    bool timingSetting, bool tutorial);
    void onPlayGameAnimationEnd();
    void saveToServerPlayLog();
    // The instrument of a game whose detail chose none: a random installed
    // one; -1 when none is installed.
    static int randomInstalledInstrument();

    void openDisconnect();
    void restoreScrollView();
    void downloadShopList();
    void downloadMusic(int musicId, bool flag);
    void selectedDeleteMyMusic(int musicId, MusicWindowCell* cell);

    // Scroll.
    void musicSelectScrollSelectedMusicIndex(MusicSelectScrollLayerImpl* scroll,
                                             MusicWindowCell* cell, int row, int column,
                                             int musicId, int stamp) override;
    void musicSelectScrollDeleteRequestMusicIndex(MusicSelectScrollLayerImpl* scroll, int row,
                                                  int musicId, MusicWindowCell* cell) override;
    void updateCenterGange(MusicSelectScrollLayerImpl* scroll, int genreId, float ratio,
                           int cellType) override;
    // Detail.
    void musicDetailLayerTapClose(MusicDetailLayer* layer) override;
    void musicDetailLayerOnPlayGame(MusicDetailLayer* layer) override;
    // Mode change window.
    void modeChangeWindowDidClose(MusicSelectModeChangeWindow* window) override;
    void modeChangeWindowExitYes(MusicSelectModeChangeWindow* window) override;
    // How-to window.
    void howtoWindowOnTap(MusicSelectHowtoWindow* window) override;
    void howtoWindowOnGame(MusicSelectHowtoWindow* window) override;
    void howtoWindowDidClose(MusicSelectHowtoWindow* window) override;
    // Dialog answers (routed by the dialog's kind).
    void confirmDialogYes(engine::Node* dialog) override;
    void confirmDialogCancel(engine::Node* dialog) override;
    void confirmDialogClosed(engine::Node* dialog) override;
    void onDownloadYes();
    void onDownloadNo();
    void onReDownloadYes();
    void onReDownloadNo();
    void onDeleteYes();
    void onDeleteCancel();
    void onExitYes();
    void onExitCancel();
    void onInformationDisconnectEnd();
    // Curtain.
    void didEndOpenAnimation(EyeCatchLayer* curtain) override;
    // Album.
    void memoryLayerDidFinishEvent(MusicSelectMemoryLayer* layer) override;
    void onTapAchieveButton(engine::Ref* = nullptr);
    // Story.
    void eventLayerDidCloseEventLayer(EventLayer* layer) override;
    // Notices and the recommended app (each behind the parents' gate).
    void onTapInformation();
    void onAppLinkButton(AppLinkButtonLayer* layer) override;
    // The page the notices ask to open by itself, unless a game is starting.
    void openForcedPage();

    void onTapMenuButton(int buttonType);
    void onTapMenuButton(MenuLayer* menu, int buttonType) override;
    // The timing-setting game can be offered: its instrument is installed
    // and both of its songs are in the catalogue.
    static bool canPlayTimingSetting();
    void openWebBrowser(const std::string& url, bool flag);
    int onBrowserNotification(util::BrowserLauncher* browser,
                              util::BrowserLauncher::NOTIFICATION_TYPE type);
    MenuLayer* getMenu() const;
    void keyBackClicked() override;

    int onChangeMusicSelectStatus(MusicSelectStatus* status,
                                  MusicSelectStatus::NOTIFICATION_TYPE type);
    int onCharacterNotification(CharacterManager* manager, int type);
    int onCharacterChanged(CharacterManager* manager, CharacterManager::NOTIFICATION_TYPE type) {
        return onCharacterNotification(manager, static_cast<int>(type));
    }

    // Slots by the character table, with the current character's exchange
    // and the renumbering without gaps.
    static int characterSlot(int characterId);
    static void assignSlots(std::vector<S_SHOWN_CHARACTER>& shown, int currentCharacter);
    static S_SLOT_PLACE slotPlace(int slot, float width);

    // --- state, for the scene and its tests
    MusicSelectScrollLayerImpl* getScroll() const;
    const std::vector<S_SHOWN_CHARACTER>& getShownCharacters() const { return characters_; }
    bool isStartingGame() const { return starting_; }
    bool isCurtainOpened() const { return curtainOpened_; }
    SceneWithPreload* getPendingGameScene() const { return switch_.pendingScene(); }
    int getCenterGenre() const { return centerGenre_; }
    bool isEventShown() const { return eventShown_; }

protected:
    MusicSelectLayer() = default;
    void onExit() override;

private:
    int viewGameType() const;
    engine::Node* createSky(int type);
    engine::Node* createBandTop(int type);
    engine::Node* createBandBottom(int type);
    void createArrows();
    void addModeChangeButton();
    void createMenu();
    void createAchieveButton();
    void createAppLinkButton();
    void scheduleForcedPage();
    void openPopupLayer(MusicSelectPopupLayer* popup);
    void closeWebBrowser();
    void onArrowLeft(engine::Ref*);
    void onArrowRight(engine::Ref*);
    void onRotateActionArrow(float dt = 0.f);
    void changeGameType();
    void openPopup(engine::Node* popup, const engine::Vec2& from);
    engine::Vec2 cellCentre(MusicWindowCell* cell) const;
    void openDetail(int musicId, int stamp, const engine::Vec2& from);
    void openNotice(CloudDialog* notice, const engine::Vec2& at);
    void onPlayGameWait(float dt);
    void openGreyCover(int tag);
    void startTutorial(int gameType);
    void showCell(bool visible);

    bool viewCreated_ = false;
    ScenePreloadSwitch switch_;
    bool starting_ = false;
    bool curtainOpened_ = false;
    bool eventShown_ = false;
    bool arrowPhase_ = false;
    int centerGenre_ = -1;
    // The song a re-download was offered for, and the song a delete or
    // download was offered for.
    struct S_REMEMBERED {
        int row = -1;
        int column = -1;
        int stamp = 0;
        int musicId = -1;
        engine::Vec2 point;
    } remembered_;
    engine::RefPtr<MusicWindowCell> deleteCell_;
    std::vector<S_SHOWN_CHARACTER> characters_;
    bool webViewOpen_ = false;
};

}  // namespace music_select
