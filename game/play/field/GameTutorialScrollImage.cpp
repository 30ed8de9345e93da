/*
 * Shows two tutorial pages side by side on a strip, the container, which follows the finger and
 * then slides to rest on a page. One finger at a time drives it: onTouchBegan takes its id,
 * moveStrip shifts the container between minStripX and maxStripX, and the release hands a page to
 * onMoveToIndex. closing_ marks both a close and a slide in progress, so onSlideEnd must clear it
 * before another touch or a close is accepted.
 */
#include "game/play/field/GameTutorialScrollImage.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/input/touch.h"

namespace game {

using namespace engine;

namespace {
constexpr int SLIDE_ACTION_TAG = 3;
}

GameTutorialScrollImage* GameTutorialScrollImage::create() {
    auto* overlay = new GameTutorialScrollImage();
    GameTutorialScrollImage* made = engine::finishCreate(overlay, overlay->init());
    if (made) {
        // The inherited init names the overlay GameTutorialImage, so the name is replaced
        // afterwards.
        made->setName("GameTutorialScrollImage");
    }
    return made;
}

void GameTutorialScrollImage::playEffect(int type) {
    if (type < 0 || type >= SHOW_TYPE_NUM) {
        return;
    }
    showType_ = type;
    page_ = 0;
    index_ = 0;
    trackedTouch_ = -1;
    Node* container = rebuild();
    Node* first = addPicture(container, "tutorial_play.png", TAG_PICTURE_1, false);
    if (first) {
        container->setContentSize(first->getContentSize());
    }
    Node* second = addPicture(container, "tutorial_play_2.png", TAG_PICTURE_2, true);
    const Size cs = container->getContentSize();
    Node* pictures[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        if (!pictures[i]) {
            continue;
        }
        // Both pages are spaced by the container's width, taken from the first picture when it
        // loads, so the positions agree with the strip limits even if the second picture has
        // another size.
        pictures[i]->setPosition(
            cs.width / 2.f + (cs.width + g_ScrollMarginX) * static_cast<float>(i), cs.height / 2.f);
        popIn(pictures[i]);
    }
}

float GameTutorialScrollImage::maxStripX() const {
    return getContentSize().width / 2.f;
}

// At this x page 1 is centred. With an overlay 960 wide, a container of 400 and a margin of 40,
// say, the strip runs from 480 at page 0 down to 40 at page 1.
float GameTutorialScrollImage::minStripX() const {
    const Node* container = getChildByTag(TAG_CONTAINER);
    const float cw = container ? container->getContentSize().width : 0.f;
    return getContentSize().width / 2.f - (cw + g_ScrollMarginX);
}

bool GameTutorialScrollImage::onTouchBegan(Touch* touch, Event* /*event*/) {
    Node* container = getChildByTag(TAG_CONTAINER);
    // Ignored touches return true as well, so the overlay still claims them.
    if (trackedTouch_ >= 0 || closing_ || !container) {
        return true;
    }
    trackedTouch_ = touch->getID();
    tap_ = true;
    const float cw = container->getContentSize().width;
    const float x = container->getPositionX();
    // Doubling puts the change of page at the halfway point: with limits 480 and 40, x 270 gives
    // 0.95 and so page 0, while x 260 gives page 1. Resting on page 1 yields 2, hence the clamp.
    index_ = std::clamp(static_cast<int>(2.f * (maxStripX() - x) / (cw + g_ScrollMarginX)), 0, 1);
    stripStartX_ = x;
    bool onPicture = false;
    for (int tag : {TAG_PICTURE_1, TAG_PICTURE_2}) {
        Node* picture = container->getChildByTag(tag);
        if (!picture) {
            continue;
        }
        const Vec2 p = picture->convertToNodeSpace(touch->getLocation());
        const Size& s = picture->getContentSize();
        if (p.x > 0.f && p.x < s.width && p.y > 0.f && p.y < s.height) {
            onPicture = true;
        }
    }
    if (!onPicture) {
        // The gap between the pages counts as outside too. When the close starts, onClose resets
        // trackedTouch_, so the rest of this gesture is ignored.
        onClose();
    }
    return true;
}

void GameTutorialScrollImage::moveStrip(Touch* touch) {
    Node* container = getChildByTag(TAG_CONTAINER);
    if (!container) {
        return;
    }
    const float dx = container->convertToNodeSpace(touch->getLocation()).x -
                     container->convertToNodeSpace(touch->getPreviousLocation()).x;
    const float x = std::clamp(container->getPositionX() + dx, minStripX(), maxStripX());
    container->setPositionX(x);
    if (dx > 1.f) {
        tap_ = false;
    }
}

void GameTutorialScrollImage::onTouchMoved(Touch* touch, Event* /*event*/) {
    if (touch->getID() != trackedTouch_) {
        return;
    }
    moveStrip(touch);
}

void GameTutorialScrollImage::onTouchEnded(Touch* touch, Event* /*event*/) {
    if (touch->getID() != trackedTouch_) {
        return;
    }
    trackedTouch_ = -1;
    moveStrip(touch);
    Node* container = getChildByTag(TAG_CONTAINER);
    if (!container) {
        return;
    }
    int target = index_;
    if (tap_) {
        target = index_ == 0 ? 1 : 0;
    } else {
        const float d = container->getPositionX() - stripStartX_;
        if (d < -SWIPE_DISTANCE) {
            target = index_ + 1;
        } else if (d > SWIPE_DISTANCE) {
            target = index_ - 1;
        }
    }
    // A swipe past either end asks for page -1 or 2; the clamp makes the strip slide back to the
    // page it came from.
    onMoveToIndex(std::clamp(target, 0, 1));
}

void GameTutorialScrollImage::onTouchCancelled(Touch* touch, Event* /*event*/) {
    if (touch->getID() == trackedTouch_) {
        trackedTouch_ = -1;
        onMoveToIndex(index_);
    }
}

void GameTutorialScrollImage::onMoveToIndex(int index) {
    Node* container = getChildByTag(TAG_CONTAINER);
    if (closing_ || !container) {
        return;
    }
    // Holds off new touches and onClose until onSlideEnd, and makes isClosing report true
    // meanwhile. Stopping the slide early would leave the flag set.
    closing_ = true;
    index = std::clamp(index, 0, 1);
    page_ = index;
    const float cw = container->getContentSize().width;
    const Vec2 to(maxStripX() - (cw + g_ScrollMarginX) * static_cast<float>(index),
                  getContentSize().height / 2.f);
    Action* slide = Sequence::create(MoveTo::create(SLIDE_TIME, to),
                                     CallFunc::create(this, &GameTutorialScrollImage::onSlideEnd));
    slide->setTag(SLIDE_ACTION_TAG);
    container->runAction(slide);
}

void GameTutorialScrollImage::onSlideEnd() {
    closing_ = false;
}

void GameTutorialScrollImage::onClose() {
    if (closing_) {
        return;
    }
    beginClose();
    // Forgets the finger, so its later moves and release no longer shift the strip.
    trackedTouch_ = -1;
    if (Node* container = getChildByTag(TAG_CONTAINER)) {
        for (int tag : {TAG_PICTURE_1, TAG_PICTURE_2}) {
            if (Node* picture = container->getChildByTag(tag)) {
                picture->stopAllActions();
                // The pictures shrink singly, because scaling the container would work around the
                // centre of page 0 and pull page 1 sideways.
                picture->runAction(popOut());
            }
        }
    }
    runAction(
        Sequence::create(DelayTime::create(0.75f), CallFunc::create([this]() { finishClose(); })));
}

}  // namespace game
