/*
 * Shows progress by uncovering: the full bar lies at the bottom, and a mirrored centre piece over
 * it shrinks towards the right as the shown value grows. The owner only sets a target; update()
 * moves the shown value towards it once per call, and layout() then places the cover, the right
 * cap and the airship from that value alone. Reaching the end is remembered for good, even if the
 * target drops later.
 */
#include "app/title/TitleProgress.h"

#include <cmath>

#include "engine/sprites/sprite.h"
#include "util/UI_Macro.h"

namespace title {

namespace {
// The airship rocks gently on the bar.
constexpr float AIRSHIP_ROCK_PERIOD = 2.f;
constexpr float AIRSHIP_ROCK_HEIGHT = 2.f;
}  // namespace

TitleProgress* TitleProgress::create() {
    auto* p = new TitleProgress();
    return engine::finishCreate(p, p->init());
}

bool TitleProgress::init() {
    if (!engine::Layer::init()) {
        return false;
    }
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    engine::Sprite* full = util::UI_Macro::createSprite("downloadbar_full.png", 0, TAG_FULL, this);
    // Without the picture a 300 by 36 bar is assumed, so the other parts still have a width and
    // height to be placed by.
    engine::Size size = full ? full->getContentSize() : engine::Size(300.f, 36.f);
    setContentSize(size);
    barWidth_ = size.width;
    if (full) {
        full->setAnchorPoint(engine::Vec2(0.f, 0.f));
        full->setPosition(engine::Vec2(0.f, 0.f));
    }
    float sideWidth = 0.f;
    if (engine::Sprite* left =
            util::UI_Macro::createSprite("downloadbar_side.png", 1, TAG_SIDE_LEFT, this)) {
        // The bar fills from the left: its cap there never shows.
        left->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        left->setPosition(engine::Vec2(0.f, size.height / 2.f));
        left->setVisible(false);
    }
    if (engine::Sprite* right =
            util::UI_Macro::createSprite("downloadbar_side.png", 2, TAG_SIDE_RIGHT, this)) {
        right->setFlipX(true);
        right->setAnchorPoint(engine::Vec2(1.f, 0.5f));
        right->setPosition(engine::Vec2(size.width, size.height / 2.f));
        sideWidth = right->getContentSize().width;
    }
    if (engine::Sprite* center =
            util::UI_Macro::createSprite("downloadbar_center.png", 1, TAG_CENTER, this)) {
        // Anchored at its left edge under the right cap and flipped over, so
        // it reaches leftwards across the part still to fill.
        center->setAnchorPoint(engine::Vec2(0.f, 0.5f));
        center->setPosition(engine::Vec2(size.width - sideWidth, size.height / 2.f));
        float w = center->getContentSize().width;
        // The cover must span everything left of the right cap. With a 300 wide bar, a 20 wide cap
        // and a 14 wide picture the scale is 280 / 14 = 20. A zero width would divide by zero,
        // hence the 1.
        centerBaseScale_ = w > 0.f ? (size.width - sideWidth) / w : 1.f;
        center->setScaleX(-centerBaseScale_);
    }
    if (engine::Sprite* airship =
            util::UI_Macro::createSprite("downloadbar_airship.png", 3, TAG_AIRSHIP, this)) {
        airship->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        airshipHeight_ = size.height * 0.6f;
    }
    layout();
    scheduleUpdate();
    return true;
}

void TitleProgress::update(float dt) {
    // The wrap equals one full sine period, so the rocking doesn't jump and the phase stays small.
    phase_ = std::fmod(phase_ + dt, AIRSHIP_ROCK_PERIOD);
    if (std::fabs(target_ - shown_) <= 0.01f) {
        shown_ = target_;
    } else {
        // Each call closes a tenth of the gap: towards 1 from 0 it goes 0.1, 0.19, 0.271, and
        // passes 0.99 after about 44 calls.
        shown_ += (target_ - shown_) * 0.1f;
    }
    if (shown_ > 0.99f) {
        shown_ = 1.f;
        reachedEnd_ = true;
    }
    layout();
}

void TitleProgress::layout() {
    if (auto* center = static_cast<engine::Sprite*>(getChildByTag(TAG_CENTER))) {
        if (shown_ < 0.05f) {
            center->setVisible(true);
            center->setScaleX(-centerBaseScale_);
        } else if (shown_ < 0.95f) {
            center->setVisible(true);
            // Maps 0.05..0.95 onto full cover..none: at 0.5 it is 1 - 0.45 / 0.9, half the cover.
            center->setScaleX(-centerBaseScale_ * (1.f - (shown_ - 0.05f) / 0.9f));
        } else {
            center->setVisible(false);
        }
    }
    if (engine::Node* right = getChildByTag(TAG_SIDE_RIGHT)) {
        right->setVisible(shown_ < 0.98f);
    }
    if (engine::Node* airship = getChildByTag(TAG_AIRSHIP)) {
        // It rides within the bar: at the end its nose meets the bar's end
        // rather than hanging half off it.
        float width = airship->getContentSize().width;
        float half = width / 2.f;
        float rock = std::sin(phase_ / AIRSHIP_ROCK_PERIOD * 2.f * static_cast<float>(M_PI)) *
                     AIRSHIP_ROCK_HEIGHT;
        // A 60 wide airship on a 300 wide bar moves its centre from 30 to 270. One wider than the
        // bar stays put.
        airship->setPosition(
            engine::Vec2(half + std::fmax(barWidth_ - width, 0.f) * shown_, airshipHeight_ + rock));
    }
}

}  // namespace title
