#include "music_select/select/dialog/ConfirmDialogs.h"

namespace music_select {

bool CloudDialogBase::initNamed(const std::string& name) {
    if (!Layer::init()) {
        return false;
    }
    setName(name);
    return true;
}

void CloudDialogBase::cancel() {
    engine::RefPtr<CloudDialogBase> keep(this);
    closeAnimation();
    if (delegate_) {
        delegate_->confirmDialogCancel(this);
    }
}

void CloudDialogBase::onYes() {
    engine::RefPtr<CloudDialogBase> keep(this);
    if (delegate_) {
        delegate_->confirmDialogYes(this);
    }
    closeAnimation();
}

void CloudDialogBase::closeNotice() {
    engine::RefPtr<CloudDialogBase> keep(this);
    closeAnimation();
    if (delegate_) {
        delegate_->confirmDialogClosed(this);
    }
}

}  // namespace music_select
