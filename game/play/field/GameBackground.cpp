/*
 * Stacks copies of one picture in a container and moves only the container, wrapping its offset so
 * that the stack seems endless. initWithFile measures the first tile, places the copies around it
 * and schedules update, which shifts the container by the tempo read from GameStatus. speed_
 * starts at 0, so nothing moves until moveAnimation sets it.
 */
#include "game/play/field/GameBackground.h"

#include <cmath>

#include "engine/actions/action.h"
#include "engine/director/director.h"
#include "engine/sprites/sprite.h"
#include "game/play/GameStatus.h"
#include "util/UI_Macro.h"

namespace game {

using namespace engine;

GameBackground* GameBackground::create(const std::string& file) {
    auto* b = new GameBackground();
    return engine::finishCreate(b, b->initWithFile(file));
}

bool GameBackground::initWithFile(const std::string& file) {
    if (!Layer::init()) {
        return false;
    }
    Sprite* first = util::UI_Macro::createSprite(file);
    if (!first) {
        return false;
    }
    tileHeight_ = first->getContentSize().height;
    // The height is a divisor both for the number of copies and for the fmod in update, so a
    // picture without height is refused.
    if (tileHeight_ <= 0.f) {
        return false;
    }
    const Size win = Director::getInstance()->getWinSize();
    container_ = Node::create();
    addChild(container_, 0, TAG_CONTAINER);
    // The container moves within one tile height either way: enough copies
    // above and below keep the window covered throughout.
    const int extra = static_cast<int>(std::ceil(win.height / tileHeight_)) + 1;
    const Vec2 centre(win.width / 2.f, win.height / 2.f);
    first->setPosition(centre);
    container_->addChild(first);
    // A window 1000 high with tiles of 400 gives extra = 3 + 1 = 4, so nine tiles in all.
    for (int k = 1; k <= extra; ++k) {
        for (int sign : {1, -1}) {
            Sprite* copy = util::UI_Macro::createSprite(file);
            if (!copy) {
                return false;
            }
            copy->setPosition(centre + Vec2(0.f, static_cast<float>(sign * k) * tileHeight_));
            container_->addChild(copy);
        }
    }
    scheduleUpdate();
    return true;
}

void GameBackground::update(float dt) {
    GameStatus* gs = GameStatus::getInstance();
    if (gs->paused || !container_) {
        return;
    }
    float y = container_->getPositionY() + dt * gs->getMusicBPM() * speed_ * 0.5f;
    // The pattern repeats every tile height, so the jump does not show: 410 with tiles of 400
    // becomes 10. fmod keeps the sign, which also covers a negative speed.
    if (y >= tileHeight_ || y <= -tileHeight_) {
        y = std::fmod(y, tileHeight_);
    }
    container_->setPositionY(y);
}

}  // namespace game
