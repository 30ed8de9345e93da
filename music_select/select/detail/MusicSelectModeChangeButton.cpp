#include "music_select/select/detail/MusicSelectModeChangeButton.h"

#include "music_select/select/MusicSelectStatus.h"

namespace music_select {

MusicSelectModeChangeButton* MusicSelectModeChangeButton::create() {
    auto* b = new MusicSelectModeChangeButton();
    return engine::finishCreate(b, b->init());
}

void MusicSelectModeChangeButton::toggleMode() {
    MusicSelectStatus* status = MusicSelectStatus::getInstance();
    status->setGameType(1 - (status->getGameType() == 1 ? 1 : 0));
}

}  // namespace music_select
