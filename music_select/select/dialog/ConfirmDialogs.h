#pragma once
// The "cloud" pop-ups of music select: yes/no questions and notices. Each is
// a full-window layer that swallows every touch (priority -128, so nothing
// below hears it) and the Back key while it is up, and answers its owner
// through ConfirmDialogDelegate. A dialog is busy while it opens or closes
// and ignores every answer meanwhile, so a second tap while it closes gives
// no second answer. It removes itself once its closing animation ends.

#include <string>

#include "engine/base/types.h"
#include "engine/scene/layer.h"

namespace music_select {

class ConfirmDialogDelegate {
public:
    virtual ~ConfirmDialogDelegate() = default;
    virtual void confirmDialogYes(engine::Node* dialog) {}
    virtual void confirmDialogCancel(engine::Node* dialog) {}
    virtual void confirmDialogClosed(engine::Node* dialog) {}  // notices
};

// Touch priority of every dialog: the same as the menus, registered later,
// so a dialog is asked before the screen's own buttons.
constexpr int DIALOG_TOUCH_PRIORITY = -128;

class CloudDialog : public engine::Layer {
public:
    enum TAG { TAG_DIALOG = 1, TAG_CLOUD = 2, TAG_TEXT = 3, TAG_MENU = 4, TAG_YES = 5, TAG_NO = 6 };
    // Where the dialog node rests once open (design points from the bottom),
    // raised when its cloud would otherwise be cut by the edge.
    static constexpr float REST_Y = 80.f;

    void setDelegate(ConfirmDialogDelegate* delegate) { delegate_ = delegate; }
    // Grows out of point (normally the tapped song window's centre).
    virtual void openAnimation(const engine::Vec2& point);
    virtual void closeAnimation();
    // Closes and answers "cancel" (questions) or "closed" (notices).
    virtual void cancel();
    bool isBusy() const { return busy_; }
    bool isQuestion() const { return question_; }

    // Question dialogs' buttons.
    void onYes(engine::Ref* sender);
    void onNo(engine::Ref* sender);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    CloudDialog() = default;
    bool initCloud(const std::string& className, const std::string& textPicture, bool question);
    // Hooks for the dialogs with music of their own.
    virtual void didStartOpening() {}
    virtual void willClose() {}
    virtual void willAnswerYes() {}
    // The "no" button's effect (the re-download question has none).
    virtual bool playsNoSound() const { return true; }

    ConfirmDialogDelegate* delegate_ = nullptr;

private:
    void didOpen();
    void didClose();
    void startIdleMotion();

    bool question_ = false;
    bool busy_ = false;
    bool opened_ = false;
    bool closing_ = false;
    engine::Vec2 from_;
};

// Asks whether to download a song. While it is up the song's sample plays
// (downloaded first when it is not installed); the music that played before
// comes back when it closes, and a sample that arrives later is not played.
class ConfirmDownloadView : public CloudDialog {
public:
    static ConfirmDownloadView* create(int musicId);
    int getMusicId() const { return musicId_; }
    // Where an installed sample is played from.
    static std::string samplePath(int musicId);

protected:
    bool initWithMusic(int musicId);
    void didStartOpening() override;
    void willClose() override;

private:
    void waitForSample(float dt);
    void playSample();

    int musicId_ = -1;
    bool remembered_ = false;
    std::string previousBgm_;
    bool previousLoop_ = true;
};

// Newer song data exists: download it again?
class ConfirmReDownload : public CloudDialog {
public:
    static ConfirmReDownload* create();

protected:
    bool init() override;
    void didStartOpening() override;
    void willAnswerYes() override;
    bool playsNoSound() const override { return false; }

private:
    std::string previousBgm_;
    bool previousLoop_ = true;
};

class ConfirmExit : public CloudDialog {
public:
    static ConfirmExit* create();

protected:
    bool init() override;
};

class InformationTooManyDownload : public CloudDialog {
public:
    static InformationTooManyDownload* create();

protected:
    bool init() override;
};

class InformationDisconnect : public CloudDialog {
public:
    static InformationDisconnect* create();

protected:
    bool init() override;
};

class InformationNotDownloaded : public CloudDialog {
public:
    static InformationNotDownloaded* create();

protected:
    bool init() override;
};

}  // namespace music_select
