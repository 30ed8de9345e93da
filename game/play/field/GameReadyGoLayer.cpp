/*
 * Derives the whole count-in from the music time, so the layer needs no actions or timers of its
 * own. init builds the sprites and hides them; update then picks a phase from the current time and
 * sets visibility, position, scale and opacity to match. What it remembers between updates is
 * whether the ready sound has played.
 */
#include "game/play/field/GameReadyGoLayer.h"

#include <cstdio>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/sprites/sprite.h"
#include "game/play/GameStatus.h"
#include "util/SoundManager.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;

namespace {

// A missing picture leaves an empty sprite, so the count-in still runs.
Sprite* pictureOrEmpty(const std::string& name) {
    if (Sprite* s = util::UI_Macro::createSprite(name)) {
        return s;
    }
    return Sprite::create();
}

}  // namespace

GameReadyGoLayer* GameReadyGoLayer::create() {
    auto* l = new GameReadyGoLayer();
    return engine::finishCreate(l, l->init());
}

bool GameReadyGoLayer::init() {
    if (!Layer::init()) {
        return false;
    }
    // One number serves both pictures: readyGoVariant 0 loads start_yoi1.png and start_don1.png.
    const int variant = 1 + GameStatus::getInstance()->readyGoVariant;
    char name[40];
    std::snprintf(name, sizeof name, "start_yoi%d.png", variant);
    ready_ = pictureOrEmpty(name);
    std::snprintf(name, sizeof name, "start_don%d.png", variant);
    go_ = pictureOrEmpty(name);
    balloon_ = pictureOrEmpty("start_don_balloon.png");
    Sprite* caption = pictureOrEmpty("start_don_serif.png");
    if (!ready_ || !go_ || !balloon_ || !caption) {
        return false;
    }
    const Size b = balloon_->getContentSize();
    caption->setPosition(Vec2(b.width / 2.f, b.height / 2.f));
    balloon_->addChild(caption, 0, TAG_CAPTION);
    ready_->setScale(READY_SCALE);
    addChild(ready_, 0, TAG_READY);
    addChild(balloon_, 1, TAG_BALLOON);
    addChild(go_, 2, TAG_GO);
    hideReady();
    hideGo();
    setVisible(false);
    return true;
}

void GameReadyGoLayer::update() {
    GameStatus* gs = GameStatus::getInstance();
    const float t = gs->getMusicTime();
    // Go appears this long before time 0. If a beat lasts 0.5 seconds, a is 1: ready crosses from
    // -2.3 to -1.4, nothing shows until -1.0, go stands until -0.8 and has faded out by 0.
    const float a = 2.f * gs->getMusicSecondByBeat();
    if (!readySoundPlayed_ && t > -a - 1.3f) {
        // The flag is not cleared again, so a music time that jumps back does not repeat the sound
        // on this layer.
        readySoundPlayed_ = true;
        util::SoundManager::getInstance()->playSE(preinstall::PreinSound::SE_READY_GO);
    }
    if (t < -a - 1.3f) {
        setVisible(false);
    } else if (t < -a - 0.4f) {
        setVisible(true);
        showReady((t + 1.3f + a) / 0.9f);
        hideGo();
    } else if (t < -a) {
        setVisible(false);
    } else if (t < 0.2f - a) {
        setVisible(true);
        hideReady();
        showGo();
    } else if (t < 1.0f - a) {
        setVisible(true);
        hideReady();
        fadeoutGo((t - 0.2f + a) / 0.8f);
    } else {
        setVisible(false);
    }
}

void GameReadyGoLayer::showReady(float progress) {
    const Size win = Director::getInstance()->getWinSize();
    // Half the scaled width is added at both ends, so ready starts and finishes just outside the
    // window. With a window 1000 wide and a picture 200 wide, x runs from 1120 to -120, passing
    // 500 at progress 0.5.
    const float half = ready_->getContentSize().width * READY_SCALE / 2.f;
    const float from = win.width + half;
    const float to = -half;
    ready_->setPosition(Vec2(from + (to - from) * progress, win.height / 2.f));
    ready_->setVisible(true);
}

void GameReadyGoLayer::hideReady() {
    ready_->setVisible(false);
}

void GameReadyGoLayer::showGo() {
    const Size win = Director::getInstance()->getWinSize();
    const Vec2 centre(win.width / 2.f, win.height / 2.f);
    go_->setPosition(centre);
    balloon_->setPosition(centre + Vec2(0.f, balloon_->getContentSize().height / 2.f + 20.f));
    for (Sprite* s : {go_, balloon_}) {
        s->setScale(1.f);
        s->setOpacity(255);
        s->setVisible(true);
    }
}

void GameReadyGoLayer::fadeoutGo(float progress) {
    // Sets position and visibility first, so a time jump straight into the fade still works. The
    // first half of the fade holds still; at progress 0.75, e is 0.5, giving scale 1.5 and opacity
    // 127.
    showGo();
    const float e = progress < 0.5f ? 0.f : (progress - 0.5f) * 2.f;
    for (Sprite* s : {go_, balloon_}) {
        s->setScale(1.f + e);
        s->setOpacity(static_cast<uint8_t>((1.f - e) * 255.f));
    }
}

void GameReadyGoLayer::hideGo() {
    go_->setVisible(false);
    balloon_->setVisible(false);
}

}  // namespace game
