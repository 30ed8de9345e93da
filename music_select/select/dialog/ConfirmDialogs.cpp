#include "music_select/select/dialog/ConfirmDialogs.h"

namespace music_select {

bool CloudDialog::initNamed(const std::string& name) {
    if (!Layer::init()) {
        return false;
    }
    setName(name);
    question_ = name.rfind("Information", 0) != 0;
    setKeypadEnabled(true);
    return true;
}

void CloudDialog::cancel() {
    engine::RefPtr<CloudDialog> keep(this);
    closeAnimation();
    if (delegate_) {
        delegate_->confirmDialogCancel(this);
    }
}

void CloudDialog::onYes() {
    engine::RefPtr<CloudDialog> keep(this);
    if (delegate_) {
        delegate_->confirmDialogYes(this);
    }
    closeAnimation();
}

void CloudDialog::closeNotice() {
    engine::RefPtr<CloudDialog> keep(this);
    closeAnimation();
    if (delegate_) {
        delegate_->confirmDialogClosed(this);
    }
}

}  // namespace music_select
