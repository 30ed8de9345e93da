#pragma once
// Shown while a pad set or a background downloads: the screen darkens and a
// busy indicator turns until the manager reports the end of the download;
// then a cloud says whether it worked, and a touch or the Back key closes
// the dialog. Touches are swallowed at priority -128 all the while.

#include "engine/scene/layer.h"
#include "music_select/select/dialog/ConfirmDialogs.h"
#include "music_select/unlockables/BackgroundManager.h"
#include "music_select/unlockables/PanelManager.h"

namespace music_select {

class ConfirmDownloading : public engine::Layer {
public:
    enum TAG { TAG_COVER = 2, TAG_INDICATOR = 3, TAG_CLOUD = 4, TAG_TEXT = 5 };
    enum CHECK_TYPE { CHECK_PANEL = 1, CHECK_BACKGROUND = 2 };
    enum STATE { STATE_DOWNLOADING, STATE_SUCCEEDED, STATE_FAILED, STATE_CLOSING };

    static ConfirmDownloading* create();
    ~ConfirmDownloading() override;

    // Listens to the pad-set (1) or background (2) manager; once only.
    void check(int type);
    int getCheckType() const { return checkType_; }
    void openSuccess();
    void openFailed();
    void closeAnimation();
    STATE getState() const { return state_; }
    // Told when the dialog closes (after the cloud was shown).
    void setDelegate(ConfirmDialogDelegate* delegate) { delegate_ = delegate; }

    int onPanelNotification(PanelManager* manager, PanelManager::NOTIFICATION_TYPE type);
    int onBackgroundNotification(BackgroundManager* manager,
                                 BackgroundManager::NOTIFICATION_TYPE type);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    ConfirmDownloading() = default;
    bool init() override;

private:
    void downloadEnded(bool succeeded);
    void openCloud(const char* textPicture);
    void stopObserving();
    void didClose();

    ConfirmDialogDelegate* delegate_ = nullptr;
    int checkType_ = 0;
    STATE state_ = STATE_DOWNLOADING;
};

}  // namespace music_select
