#pragma once
// The button on music select that shows the play mode with a looping
// animation and switches it when tapped. It follows MusicSelectStatus: any
// change of the game type (from here, the song detail or the first-visit
// window) plays the switch animation and then the new mode's loop.

#include "engine/scene/layer.h"
#include "music_select/select/MusicSelectStatus.h"

namespace engine {
class Sprite;
}

namespace music_select {

class MusicSelectModeChangeButton : public engine::Layer {
public:
    static constexpr float LOOP_FRAME_TIME = 0.25f;
    static constexpr float SWITCH_FRAME_TIME = 0.1f;
    static constexpr int FRAME_COUNT = 4;
    enum TAG { TAG_PICTURE = 1 };

    static MusicSelectModeChangeButton* create();
    ~MusicSelectModeChangeButton() override;

    // Switches the game type (a tap does this unless the switch animation runs).
    void toggleMode();
    // The switch animation towards each mode.
    void toTapMode();
    void toGameMode();
    // The looping animation of the current mode.
    void defaultAnimation();
    bool isSwitching() const { return switching_; }
    // The mode the button shows (0 tap, 1 play).
    int getShownMode() const { return shownMode_; }

    int onChangeMusicSelectStatus(MusicSelectStatus* status,
                                  MusicSelectStatus::NOTIFICATION_TYPE type);

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

protected:
    MusicSelectModeChangeButton() = default;
    bool init() override;

private:
    bool contains(engine::Touch* touch) const;
    void playSwitch(int mode);
    void didSwitch();

    engine::Sprite* picture_ = nullptr;
    int shownMode_ = 1;
    bool switching_ = false;
};

}  // namespace music_select
