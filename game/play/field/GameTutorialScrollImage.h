#pragma once
// The play-mode how-to: two pictures side by side that the child swipes or
// taps between; the close button sits on the second.

#include "game/play/field/GameTutorialImage.h"

namespace game {

class GameTutorialScrollImage : public GameTutorialImage {
public:
    static constexpr float g_ScrollMarginX = 10.0f;
    static constexpr float SWIPE_DISTANCE = 50.f;
    static constexpr float SLIDE_TIME = 0.2f;
    enum { TAG_PICTURE_1 = 3, TAG_PICTURE_2 = 4 };

    static GameTutorialScrollImage* create();

    void playEffect(int type) override;
    void onClose() override;
    // Slides the strip to picture i (0 or 1); nothing while busy.
    void onMoveToIndex(int index);

    bool isBusy() const { return closing_; }
    bool isTracking() const { return trackedTouch_ >= 0; }
    // The strip's x range: the second picture shown .. the first shown.
    float minStripX() const;
    float maxStripX() const;

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

protected:
    GameTutorialScrollImage() = default;

private:
    void moveStrip(engine::Touch* touch);
    void onSlideEnd();

    int trackedTouch_ = -1;
    bool tap_ = false;
    int index_ = 0;
    float stripStartX_ = 0.f;
};

}  // namespace game
