#pragma once
// The confirmation and notice pop-ups of music select. (Temporary stand-ins
// until the dialogs land: each is a named layer that answers through its
// delegate when asked to.)

#include <string>

#include "engine/base/types.h"
#include "engine/scene/layer.h"

namespace music_select {

class ConfirmDialogDelegate {
public:
    virtual ~ConfirmDialogDelegate() = default;
    virtual void confirmDialogYes(engine::Node* dialog) {}
    virtual void confirmDialogCancel(engine::Node* dialog) {}
    virtual void confirmDialogClosed(engine::Node* dialog) {}
};

class CloudDialog : public engine::Layer {
public:
    bool initNamed(const std::string& name);
    void setDelegate(ConfirmDialogDelegate* delegate) { delegate_ = delegate; }
    void openAnimation(const engine::Vec2& point, float scale = 1.f) {}
    void closeAnimation() { removeFromParent(); }
    void cancel();
    void onYes();
    void closeNotice();
    bool isBusy() const { return false; }
    void keyBackClicked() override { question_ ? cancel() : closeNotice(); }

protected:
    ConfirmDialogDelegate* delegate_ = nullptr;
    bool question_ = true;
};

#define TAPBAND_CLOUD_DIALOG(Name)                               \
    class Name : public CloudDialog {                            \
    public:                                                      \
        static Name* create() {                                  \
            auto* d = new Name();                                \
            return engine::finishCreate(d, d->initNamed(#Name)); \
        }                                                        \
    };
TAPBAND_CLOUD_DIALOG(ConfirmReDownload)
TAPBAND_CLOUD_DIALOG(ConfirmExit)
TAPBAND_CLOUD_DIALOG(InformationTooManyDownload)
TAPBAND_CLOUD_DIALOG(InformationDisconnect)
TAPBAND_CLOUD_DIALOG(InformationNotDownloaded)
#undef TAPBAND_CLOUD_DIALOG

class ConfirmDownloadView : public CloudDialog {
public:
    static ConfirmDownloadView* create(int musicId) {
        auto* d = new ConfirmDownloadView();
        d->musicId_ = musicId;
        return engine::finishCreate(d, d->initNamed("ConfirmDownloadView"));
    }
    int getMusicId() const { return musicId_; }

private:
    int musicId_ = -1;
};

}  // namespace music_select
