#pragma once
// The delete confirmation of a song window. (Temporary stand-in until the
// dialogs land.)

#include "music_select/select/dialog/ConfirmDialogs.h"

namespace music_select {

class ConfirmDelete : public CloudDialog {
public:
    static ConfirmDelete* create(int musicId) {
        auto* d = new ConfirmDelete();
        d->musicId_ = musicId;
        return engine::finishCreate(d, d->initNamed("ConfirmDelete"));
    }
    int getMusicId() const { return musicId_; }

private:
    int musicId_ = -1;
};

}  // namespace music_select
