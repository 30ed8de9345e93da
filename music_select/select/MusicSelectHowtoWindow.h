#pragma once
// How to play: a window over music select with the two play modes; either
// choice starts that mode's lesson (the tutorial game). The close button, a
// tap beside the window or the Back key closes it without a lesson.

#include "engine/scene/layer.h"

namespace music_select {

class MusicSelectHowtoWindow;

class MusicSelectHowtoWindowDelegate {
public:
    virtual ~MusicSelectHowtoWindowDelegate() = default;
    virtual void howtoWindowOnTap(MusicSelectHowtoWindow* window) = 0;
    virtual void howtoWindowOnGame(MusicSelectHowtoWindow* window) = 0;
    virtual void howtoWindowDidClose(MusicSelectHowtoWindow* window) {}
};

class MusicSelectHowtoWindow : public engine::Layer {
public:
    enum TAG { TAG_WINDOW = 1, TAG_MENU = 2, TAG_TAP = 3, TAG_GAME = 4, TAG_CLOSE = 5 };
    static constexpr float OPEN_TIME = 0.2f;

    static MusicSelectHowtoWindow* create();
    bool init() override;
    void setDelegate(MusicSelectHowtoWindowDelegate* delegate) { delegate_ = delegate; }

    void openAnimation();
    void closeAnimation();
    void onButtonTap(engine::Ref* = nullptr);
    void onButtonGame(engine::Ref* = nullptr);
    void onButtonClose(engine::Ref* = nullptr);
    bool isBusy() const { return busy_; }

    void registerWithTouchDispatcher() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    MusicSelectHowtoWindow() = default;

private:
    void answer(int choice);
    MusicSelectHowtoWindowDelegate* delegate_ = nullptr;
    bool busy_ = false;
    bool closed_ = false;
};

}  // namespace music_select
