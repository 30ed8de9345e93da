#pragma once
// The first-visit window that asks for the play mode. (Temporary stand-in
// until the song detail lands.)

#include "engine/scene/layer.h"

namespace music_select {

class MusicSelectModeChangeWindow;

class MusicSelectModeChangeWindowDelegate {
public:
    virtual ~MusicSelectModeChangeWindowDelegate() = default;
    virtual void modeChangeWindowDidClose(MusicSelectModeChangeWindow* window) = 0;
    virtual void modeChangeWindowExitYes(MusicSelectModeChangeWindow* window) = 0;
};

class MusicSelectModeChangeWindow : public engine::Layer {
public:
    static MusicSelectModeChangeWindow* create();
    bool init() override;
    void setDelegate(MusicSelectModeChangeWindowDelegate* delegate) { delegate_ = delegate; }
    void openAnimation() {}
    void onButtonTap() { choose(0); }
    void onButtonGame() { choose(1); }
    void closeAnimation();

private:
    void choose(int type);
    MusicSelectModeChangeWindowDelegate* delegate_ = nullptr;
};

}  // namespace music_select
