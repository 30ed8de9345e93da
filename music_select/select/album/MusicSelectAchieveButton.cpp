/*
 * A menu button that shows what the next story still asks for: a medal picture, a caption and the
 * number remaining. updateFromStory takes the requirement from the event manager and passes it to
 * setAchievementSprite, which creates the child sprites on first use and updates them by tag
 * afterwards. The content is filled once during initialisation, so it has to be refreshed through
 * updateFromStory when the story progress changes.
 */
#include "music_select/select/album/MusicSelectAchieveButton.h"

#include <algorithm>

#include "engine/sprites/sprite.h"
#include "music_select/select/album/PopupParts.h"
#include "music_select/story/EventManager.h"
#include "util/CommonNumber.h"
#include "util/UI_Macro.h"

namespace music_select {

using engine::Vec2;

const engine::Size MusicSelectAchieveButton::BUTTON_SIZE(334.f, 25.f);
const Vec2 MusicSelectAchieveButton::NEXT_ACHIEVE_BELL_IMAGE_POS(137.f, 42.f);
const Vec2 MusicSelectAchieveButton::NEXT_ACHIEVE_BELL_TEXT_POS(137.f, 10.f);
const Vec2 MusicSelectAchieveButton::NEXT_ACHIEVE_NUMBER_POS(30.f, 12.f);

MusicSelectAchieveButton* MusicSelectAchieveButton::create(const engine::MenuCallback& callback) {
    auto* button = new MusicSelectAchieveButton();
    return engine::finishCreate(button, button->initWithCallback(callback));
}

bool MusicSelectAchieveButton::initWithCallback(const engine::MenuCallback& callback) {
    if (!engine::MenuItem::initWithCallback(callback)) {
        return false;
    }
    setContentSize(BUTTON_SIZE);
    if (engine::Sprite* left =
            util::UI_Macro::createSprite("achieve_bg_L.png", 0, TAG_BG_L, this)) {
        left->setAnchorPoint(Vec2(0.f, 0.f));
        left->setPosition(Vec2(0.f, 0.f));
    }
    if (engine::Sprite* right =
            util::UI_Macro::createSprite("achieve_bg_R.png", 0, TAG_BG_R, this)) {
        // Anchored at its bottom right corner and placed at the full width of 334, so its right
        // edge meets the button's edge whatever the picture's width.
        right->setAnchorPoint(Vec2(1.f, 0.f));
        right->setPosition(Vec2(BUTTON_SIZE.width, 0.f));
    }
    updateFromStory();
    return true;
}

void MusicSelectAchieveButton::updateFromStory() {
    const EventManager::S_STORY_DATA* next = EventManager::getInstance()->getNextStory();
    if (!next) {
        setAchievementSprite(EventManager::REQUIRE_NONE, 0);
        return;
    }
    setAchievementSprite(next->requireType,
                         popup_parts::remainingMedals(next->requireType, next->requireCount));
}

void MusicSelectAchieveButton::setAchievementSprite(int requireType, int remaining) {
    // The medal picture decides whether the button exists for the player. A requirement without
    // one hides the button and also disables it; the children stay as they were until a later call
    // shows it again.
    const std::string medal = popup_parts::medalPicture(requireType);
    if (medal.empty()) {
        setVisible(false);
        setEnabled(false);
        return;
    }
    setVisible(true);
    setEnabled(true);
    // Reuses the sprite already under the tag, so repeated updates do not stack pictures. Anchor
    // and position are set again each time, with the top centre of the picture hanging from the
    // given point.
    auto place = [this](const std::string& picture, int tag, const Vec2& at) {
        auto* sprite = dynamic_cast<engine::Sprite*>(getChildByTag(tag));
        if (sprite) {
            util::UI_Macro::updateSprite(sprite, picture, false, 0.f);
        } else {
            sprite = util::UI_Macro::createSprite(picture, tag, tag, this);
        }
        if (sprite) {
            sprite->setAnchorPoint(Vec2(0.5f, 1.f));
            sprite->setPosition(at);
        }
    };
    if (NEXT_ACHIEVE_BELL_IMAGE_SHOW) {
        place(medal, TAG_MEDAL, NEXT_ACHIEVE_BELL_IMAGE_POS);
    }
    if (NEXT_ACHIEVE_BELL_TEXT_SHOW) {
        place(popup_parts::achieveTextPicture(requireType), TAG_MEDAL_TEXT,
              NEXT_ACHIEVE_BELL_TEXT_POS);
    }
    if (NEXT_ACHIEVE_NUMBER_SHOW) {
        // Keeps the number within 0 and NUMBER_MAX: a remainder of -2 shows as 0, and anything
        // above the maximum shows as the maximum.
        const int shown = std::clamp(remaining, 0, NUMBER_MAX);
        if (auto* number = dynamic_cast<common::CommonNumber*>(getChildByTag(TAG_NUMBER))) {
            number->updateNumber(shown);
        } else {
            popup_parts::centredNumber(shown, popup_parts::NUMBER_BROWN, this,
                                       NEXT_ACHIEVE_NUMBER_POS, TAG_NUMBER, TAG_NUMBER);
        }
    }
}

}  // namespace music_select
