#include "music_select/select/detail/MusicSelectModeChangeWindow.h"

#include "music_select/select/MusicSelectStatus.h"

namespace music_select {

MusicSelectModeChangeWindow* MusicSelectModeChangeWindow::create() {
    auto* w = new MusicSelectModeChangeWindow();
    return engine::finishCreate(w, w->init());
}

bool MusicSelectModeChangeWindow::init() {
    if (!Layer::init()) {
        return false;
    }
    setName("MusicSelectModeChangeWindow");
    return true;
}

void MusicSelectModeChangeWindow::choose(int type) {
    MusicSelectStatus::getInstance()->setGameType(type);
    closeAnimation();
}

void MusicSelectModeChangeWindow::closeAnimation() {
    engine::RefPtr<MusicSelectModeChangeWindow> keep(this);
    removeFromParent();
    if (delegate_) {
        delegate_->modeChangeWindowDidClose(this);
    }
}

}  // namespace music_select
