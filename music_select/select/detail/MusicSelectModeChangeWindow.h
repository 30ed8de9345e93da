#pragma once
// The window of the very first visit to music select (no play mode chosen
// yet): the child picks the tap mode or the play mode, which becomes the game
// type, and the window closes. Touches are swallowed at priority -128. The
// Back key opens the exit confirmation on the window.

#include "engine/scene/layer.h"
#include "music_select/select/dialog/ConfirmDialogs.h"

namespace music_select {

class MusicSelectModeChangeWindow;

class MusicSelectModeChangeWindowDelegate {
public:
    virtual ~MusicSelectModeChangeWindowDelegate() = default;
    virtual void modeChangeWindowDidClose(MusicSelectModeChangeWindow* window) = 0;
    // The exit confirmation opened on the window was answered yes.
    virtual void modeChangeWindowExitYes(MusicSelectModeChangeWindow* window) = 0;
};

class MusicSelectModeChangeWindow : public engine::Layer, private ConfirmDialogDelegate {
public:
    enum TAG {
        TAG_BODY = 1,
        TAG_TITLE = 2,
        TAG_FACE = 3,
        TAG_MEDAL = 4,
        TAG_MENU = 5,
        TAG_TAP = 6,
        TAG_GAME = 7,
        TAG_EXIT = 16,
    };

    static MusicSelectModeChangeWindow* create();

    void setDelegate(MusicSelectModeChangeWindowDelegate* delegate) { delegate_ = delegate; }
    void openAnimation();
    void closeAnimation();
    void onButtonTap(engine::Ref* sender = nullptr);
    void onButtonGame(engine::Ref* sender = nullptr);
    void onExitYes();
    bool isBusy() const { return busy_; }

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    MusicSelectModeChangeWindow() = default;
    bool init() override;

private:
    void choose(int gameType);
    void didOpen();
    void didClose();
    void confirmDialogYes(engine::Node* dialog) override;

    MusicSelectModeChangeWindowDelegate* delegate_ = nullptr;
    bool busy_ = false;
    bool closing_ = false;
};

}  // namespace music_select
