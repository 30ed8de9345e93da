#pragma once
// The song detail pop-up of music select: the song with its medals, the two
// play modes on two pages (switching a page switches the game type of
// MusicSelectStatus at once, so the scene behind changes with it), the
// number of players, the instrument with a preview of its sample, and the
// difficulty, which starts the game through the delegate. The close button
// and the Back key cancel. Touches are swallowed at priority -128.

#include "engine/base/types.h"
#include "engine/scene/layer.h"

namespace music_select {

class MusicDetailLayer;
class MusicDetailInstrumentChooser;

class MusicDetailLayerDelegate {
public:
    virtual ~MusicDetailLayerDelegate() = default;
    virtual void musicDetailLayerTapClose(MusicDetailLayer* layer) = 0;
    // Reads getMusicId, getDifficulty and getPlayInstrumentId from the layer.
    virtual void musicDetailLayerOnPlayGame(MusicDetailLayer* layer) = 0;
};

class MusicDetailLayer : public engine::Layer {
public:
    enum TAG {
        TAG_BODY = 1,
        TAG_PAGE_TAP = 10,
        TAG_PAGE_PLAY = 11,
        // Buttons of a page sit in the page's menu; the markers in the page.
        TAG_DIFFICULTY_1 = 12,
        TAG_DIFFICULTY_2 = 13,
        TAG_DIFFICULTY_3 = 14,
        TAG_MODE = 15,
        TAG_PLAYER_1 = 16,
        TAG_PLAYER_2 = 17,
        TAG_PLAYER_1_MARKER = 18,
        TAG_PLAYER_2_MARKER = 19,
        TAG_FRAME = 20,
        TAG_TITLE = 21,
        TAG_MEDAL = 22,  // 22, 23, 24 for difficulties 0, 1, 2
        TAG_CLOSE = 25,
        TAG_CHOOSER = 26,
        TAG_HAND = 27,
        TAG_PAGE_MENU = 30,
        TAG_CLOSE_MENU = 31,
    };
    static constexpr const char* KEY_TUTORIAL_GAME_SELECT = "kUD_TUTORIAL_GAME_SELECT";
    static constexpr float PAGE_SWITCH_TIME = 0.2f;

    static MusicDetailLayer* create(int musicId, int stamp);
    ~MusicDetailLayer() override;

    void setDelegate(MusicDetailLayerDelegate* delegate) { delegate_ = delegate; }
    // Grows out of from (the tapped window's centre); animated false shows
    // the detail at once.
    void openAnimation(const engine::Vec2& from, bool animated);
    void closeAnimation();

    // Page switches: the game type changes first, then the pages swap.
    void openToTap();
    void openToGame();
    void onGameTypeSelectToTap(engine::Ref* sender = nullptr);
    void onGameTypeSelectToGame(engine::Ref* sender = nullptr);
    void onPlayerSelect1(engine::Ref* sender = nullptr);
    void onPlayerSelect2(engine::Ref* sender = nullptr);
    void onDifficulty1(engine::Ref* sender = nullptr);
    void onDifficulty2(engine::Ref* sender = nullptr);
    void onDifficulty3(engine::Ref* sender = nullptr);
    void onCancel(engine::Ref* sender = nullptr);
    void updatePlayerType(int playerType);
    void centeredInstrument(int instrumentId, engine::Node* node);
    void selectedInstrument(int instrumentId, engine::Node* node);
    void update(float dt) override;

    int getMusicId() const { return musicId_; }
    int getStamp() const { return stamp_; }
    int getDifficulty() const { return difficulty_; }
    // The centred instrument; -1 while none is (a random installed one).
    int getInstrumentId() const { return instrumentId_; }
    // The instrument the game is to use: the centred one, else a random
    // installed one (see resolveInstrument); -1 when no instrument is
    // installed at all, and then no game can be started.
    int getPlayInstrumentId() const { return resolveInstrument(instrumentId_); }
    int getPlayerType() const { return playerType_; }
    int getPreviewInstrumentId() const { return previewId_; }
    bool isPreviewing() const { return previewing_; }
    // The page shown: 0 tap mode, 1 play mode.
    int getShownPage() const { return page_; }
    engine::Node* getPage(int gameType) const;
    MusicDetailInstrumentChooser* getChooser() const { return chooser_; }

    // An instrument id as chosen (>= 0) is kept. For -1 the pick is a random
    // one among the instruments installed at their listed version; when none
    // is, the first instrument installed at any version; -1 when there is
    // none at all.
    static int resolveInstrument(int instrumentId);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    MusicDetailLayer() = default;
    bool initWithMusic(int musicId, int stamp);

private:
    void buildBody();
    engine::Node* buildTapPage();
    engine::Node* buildPlayPage();
    void addHint();
    void updateMedals();
    void showPage(int gameType, bool animated);
    void showMarkers();
    void chooseDifficulty(int difficulty);
    void didClose();

    MusicDetailLayerDelegate* delegate_ = nullptr;
    MusicDetailInstrumentChooser* chooser_ = nullptr;
    int musicId_ = -1;
    int stamp_ = 0;
    int instrumentId_ = -1;
    int playerType_ = 0;
    int difficulty_ = -1;
    int previewId_ = -1;
    bool previewing_ = false;
    bool songSampleWasPlaying_ = false;
    int page_ = 1;
    engine::Vec2 from_;
    bool closing_ = false;
    bool started_ = false;
};

}  // namespace music_select
