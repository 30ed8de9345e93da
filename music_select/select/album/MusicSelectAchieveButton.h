#pragma once
// The next-goal strip of music select: the medal the next story step asks
// for and how many of it are still missing. With no such step (the story is
// over, or the next step asks for no medal) the strip hides and takes no
// taps. A tap opens the achievement list (the owner's callback).

#include "engine/menu/menu_item.h"

namespace common {
class CommonNumber;
}

namespace music_select {

class MusicSelectAchieveButton : public engine::MenuItem {
public:
    enum TAG { TAG_BG_L = 2, TAG_BG_R = 3, TAG_MEDAL = 4, TAG_MEDAL_TEXT = 5, TAG_NUMBER = 6 };
    static const engine::Size BUTTON_SIZE;
    static const engine::Vec2 NEXT_ACHIEVE_BELL_IMAGE_POS;
    static const engine::Vec2 NEXT_ACHIEVE_BELL_TEXT_POS;
    static const engine::Vec2 NEXT_ACHIEVE_NUMBER_POS;
    static constexpr bool NEXT_ACHIEVE_BELL_IMAGE_SHOW = true;
    static constexpr bool NEXT_ACHIEVE_BELL_TEXT_SHOW = true;
    static constexpr bool NEXT_ACHIEVE_NUMBER_SHOW = true;
    static constexpr int NUMBER_MAX = 99;

    // Shows the next story step's goal.
    static MusicSelectAchieveButton* create(const engine::MenuCallback& callback);
    // Medal type 1..3 and the count still missing; any other type hides
    // and disables the button.
    void setAchievementSprite(int requireType, int remaining);
    // Reads the next story step again.
    void updateFromStory();

protected:
    MusicSelectAchieveButton() = default;
    bool initWithCallback(const engine::MenuCallback& callback);
};

}  // namespace music_select
