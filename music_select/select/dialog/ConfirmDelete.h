#pragma once
// Asks whether to delete a song from my music. A copy of the song's window
// stands where the long-pressed window was, at its scale, wobbling, with the
// delete button at its top right corner: the button says yes, any other
// touch or the Back key cancels. Touches are swallowed at priority -128 and
// answers are ignored while the dialog opens or closes.

#include "engine/base/types.h"
#include "engine/scene/layer.h"
#include "music_select/select/dialog/ConfirmDialogs.h"

namespace music_select {

class ConfirmDelete : public engine::Layer {
public:
    // The copy's own children use the song window's tags; the button sits above them.
    enum TAG { TAG_WINDOW = 1, TAG_MENU = 20, TAG_DELETE = 21 };

    static ConfirmDelete* create(int musicId);

    void setDelegate(ConfirmDialogDelegate* delegate) { delegate_ = delegate; }
    // The copy appears at point with the long-pressed window's scale.
    void openAnimation(const engine::Vec2& point, float scale = 1.f);
    void closeAnimation();
    void cancel();
    bool isBusy() const { return busy_; }
    int getMusicId() const { return musicId_; }

    void onYes(engine::Ref* sender);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void keyBackClicked() override;

protected:
    ConfirmDelete() = default;
    bool initWithMusic(int musicId);

private:
    void didOpen();
    void didClose();
    void startWobble();

    ConfirmDialogDelegate* delegate_ = nullptr;
    int musicId_ = -1;
    float scale_ = 1.f;
    bool busy_ = false;
    bool opened_ = false;
    bool closing_ = false;
};

}  // namespace music_select
