/*
 * Shows a banner that shrinks from ten times its size to its resting scale, fades out and then
 * reports to a delegate. startAnimation() chooses the picture by genre and type, starts the clear
 * or the combo sequence on the sprites, and runs a separate end timer on the layer itself. busy_
 * is set there and cleared in onEndAnimation(), so a second start is refused until that timer has
 * run out.
 */
#include "game/result/GameResultEffect.h"

#include <vector>

#include "engine/actions/action.h"
#include "engine/actions/actions.h"
#include "engine/director/director.h"
#include "engine/sprites/sprite.h"
#include "game/play/GameStatus.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;

namespace {
constexpr float START_SCALE = 10.f;
constexpr float REST_SCALE = 1.8f;
constexpr int END_ACTION_TAG = 4;
}  // namespace

GameResultEffect* GameResultEffect::create() {
    auto* effect = new GameResultEffect();
    return engine::finishCreate(effect, effect->init());
}

bool GameResultEffect::init() {
    if (!Layer::init()) {
        return false;
    }
    setContentSize(Director::getInstance()->getVisibleSize());
    return true;
}

std::string GameResultEffect::getPictureName(int type) {
    std::string genre;
    GameStatus::getInstance()->getGenreIDstr(genre);
    switch (type) {
        case ANIM_TYPE_CLEAR:
            return genre + "_result_clear.png";
        case ANIM_TYPE_FULL_COMBO:
            return genre + "_result_fullcombo.png";
        case ANIM_TYPE_PURFECT:
            return genre + "_result_perfect.png";
        default:
            return std::string();
    }
}

bool GameResultEffect::startAnimation(int type) {
    if (busy_ || type < ANIM_TYPE_CLEAR || type > ANIM_TYPE_PURFECT) {
        return false;
    }
    busy_ = true;
    // A finished banner is only hidden, not detached, so the old sprites must go before new ones
    // take the same tags.
    removeChildByTag(TAG_BANNER);
    removeChildByTag(TAG_BANNER_ECHO);
    const std::string picture = getPictureName(type);
    float total = COMBO_TIME;
    if (type == ANIM_TYPE_CLEAR) {
        startClear(picture);
        // The banner's own sequence takes 0.5 + 1.0 + 0.5 = 2.0 seconds, so the 2.5 of CLEAR_TIME
        // leave it room to finish.
        total = CLEAR_TIME;
    } else {
        startCombo(picture, type == ANIM_TYPE_PURFECT);
    }
    // The end is timed apart from the banner, so a missing picture still ends.
    Action* end = Sequence::create(DelayTime::create(total),
                                   CallFunc::create(this, &GameResultEffect::onEndAnimation));
    end->setTag(END_ACTION_TAG);
    runAction(end);
    return true;
}

void GameResultEffect::startClear(const std::string& picture) {
    const Vec2 centre(getContentSize().width / 2.f, getContentSize().height / 2.f);
    Sprite* banner = util::UI_Macro::createSprite(picture, TAG_BANNER, this);
    if (banner) {
        banner->setPosition(centre);
        banner->setScale(START_SCALE);
        banner->runAction(Sequence::create(ScaleTo::create(0.5f, REST_SCALE),
                                           DelayTime::create(1.0f), FadeOut::create(0.5f),
                                           Hide::create()));
    }
    Sprite* echo = util::UI_Macro::createSprite(picture, TAG_BANNER_ECHO, this);
    if (echo) {
        echo->setPosition(centre);
        echo->setScale(START_SCALE);
        // The echo shrinks exactly over the banner, then from 0.5 to 1.0 seconds grows to 3 and
        // fades while the banner rests at 1.8.
        echo->runAction(Sequence::create(
            ScaleTo::create(0.5f, REST_SCALE),
            Spawn::create(ScaleTo::create(0.5f, 3.f), FadeOut::create(0.5f)), Hide::create()));
    }
}

void GameResultEffect::startCombo(const std::string& picture, bool spin) {
    Sprite* banner = util::UI_Macro::createSprite(picture, TAG_BANNER, this);
    if (!banner) {
        return;
    }
    banner->setPosition(getContentSize().width / 2.f, getContentSize().height / 2.f);
    banner->setScale(START_SCALE);
    std::vector<FiniteTimeAction*> steps;
    if (spin) {
        steps.push_back(
            Spawn::create(ScaleTo::create(0.5f, REST_SCALE), RotateBy::create(0.5f, 720.f)));
    } else {
        steps.push_back(ScaleTo::create(0.5f, REST_SCALE));
    }
    // A decaying bounce: the overshoot halves and each swing takes 0.8 of the last.
    float overshoot = 4.f - REST_SCALE;
    float time = 0.2f;
    // The peaks are 4.0, 2.9, 2.35 and so on. The six swings take about 1.48 seconds, which with
    // the 0.5 entry, 0.5 hold and 0.2 fade makes about 2.7, inside COMBO_TIME.
    for (int swing = 0; swing < 6; ++swing) {
        steps.push_back(ScaleTo::create(time, REST_SCALE + overshoot));
        steps.push_back(ScaleTo::create(time, REST_SCALE));
        overshoot /= 2.f;
        time *= 0.8f;
    }
    steps.push_back(DelayTime::create(0.5f));
    steps.push_back(FadeOut::create(0.2f));
    steps.push_back(Hide::create());
    banner->runAction(Sequence::create(steps));
}

void GameResultEffect::onEndAnimation() {
    // Cleared before the delegate is called, so the delegate may start another animation from its
    // callback.
    busy_ = false;
    if (delegate_) {
        delegate_->onEndGameResultEffect(this);
    }
}

}  // namespace game
