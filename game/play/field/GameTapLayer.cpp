/*
 * Keeps the ids of the fingers that are down and translates their positions into pad presses and
 * releases. Began and moved touches go through press, which informs GameStatus and notes the time;
 * ended and cancelled ones share release. A slide is worked out from a touch's previous and
 * current locations, so no pad is stored per finger.
 */
#include "game/play/field/GameTapLayer.h"

#include <algorithm>

#include "engine/actions/action.h"
#include "engine/input/touch.h"
#include "game/play/GameStatus.h"

namespace game {

using namespace engine;

GameTapLayer* GameTapLayer::create(float side, int columns, int rows) {
    auto* l = new GameTapLayer();
    return engine::finishCreate(l, l->initWithGrid(side, columns, rows));
}

GameTapLayer::GameTapLayer() {
    clearTapTimes();
}

void GameTapLayer::clearTapTimes() {
    std::fill(std::begin(tapMicros_), std::end(tapMicros_), NO_TAP);
}

bool GameTapLayer::getTapTime(int pad, int64_t* micros) const {
    if (pad < 0 || pad >= PADS || tapMicros_[pad] == NO_TAP) {
        return false;
    }
    *micros = tapMicros_[pad];
    return true;
}

void GameTapLayer::press(int pad, int64_t micros) {
    GameStatus::getInstance()->onTap(pad);
    // NO_TAP is the smallest int64_t, so it needs its own test: no time could compare as earlier.
    // After presses at 900 and 700 the pad keeps 700.
    if (pad >= 0 && pad < PADS && (tapMicros_[pad] == NO_TAP || micros < tapMicros_[pad])) {
        tapMicros_[pad] = micros;
    }
}

bool GameTapLayer::initWithGrid(float side, int columns, int rows) {
    if (!Layer::init()) {
        return false;
    }
    // Negative counts become 0, for which getTapIndex answers -1 before it divides.
    columns_ = std::max(0, columns);
    rows_ = std::max(0, rows);
    setContentSize(Size(side, side));
    setTouchMode(TouchMode::ALL_AT_ONCE);
    setTouchPriority(TOUCH_PRIORITY);
    setSwallowsTouches(false);
    setTouchEnabled(true);
    GameStatus::getInstance()->onTapClear();
    return true;
}

int GameTapLayer::getTapIndex(const Vec2& p) const {
    // Negatives are refused before the casts, which truncate toward zero and would turn a column
    // of -0.5 into 0. On a side of 330 with 3 x 3 pads, (120, 250) is column 1, row 2, so pad 7.
    if (p.x < 0.f || p.y < 0.f || columns_ <= 0 || rows_ <= 0) {
        return -1;
    }
    const int column = static_cast<int>(p.x / (contentSize_.width / static_cast<float>(columns_)));
    const int row = static_cast<int>(p.y / (contentSize_.height / static_cast<float>(rows_)));
    if (column >= columns_ || row >= rows_) {
        return -1;
    }
    return column + columns_ * row;
}

bool GameTapLayer::isTracked(int id) const {
    return std::find(tracked_.begin(), tracked_.end(), id) != tracked_.end();
}

void GameTapLayer::onTouchesBegan(const std::vector<Touch*>& touches, Event* /*event*/) {
    for (Touch* t : touches) {
        if (isTracked(t->getID())) {
            continue;
        }
        // The id is entered once, as release erases a single entry. A finger that lands outside
        // the grid is tracked too, so it can press a pad by sliding in.
        tracked_.push_back(t->getID());
        press(getTapIndex(convertToNodeSpace(t->getLocation())), t->getTimeMicros());
    }
}

void GameTapLayer::onTouchesMoved(const std::vector<Touch*>& touches, Event* /*event*/) {
    GameStatus* gs = GameStatus::getInstance();
    for (Touch* t : touches) {
        if (!isTracked(t->getID())) {
            continue;
        }
        const int now = getTapIndex(convertToNodeSpace(t->getLocation()));
        const int before = getTapIndex(convertToNodeSpace(t->getPreviousLocation()));
        if (now != before) {
            gs->offTap(before);  // invalid pads are ignored by GameStatus
            press(now, t->getTimeMicros());
        }
    }
}

void GameTapLayer::release(const std::vector<Touch*>& touches) {
    GameStatus* gs = GameStatus::getInstance();
    for (Touch* t : touches) {
        auto it = std::find(tracked_.begin(), tracked_.end(), t->getID());
        if (it == tracked_.end()) {
            continue;
        }
        // The pad to let go is under the previous location: a shift that arrives with the release
        // itself did not pass through onTouchesMoved, so it pressed nothing.
        gs->offTap(getTapIndex(convertToNodeSpace(t->getPreviousLocation())));
        tracked_.erase(it);
    }
}

void GameTapLayer::onTouchesEnded(const std::vector<Touch*>& touches, Event* /*event*/) {
    release(touches);
}

void GameTapLayer::onTouchesCancelled(const std::vector<Touch*>& touches, Event* /*event*/) {
    release(touches);
}

}  // namespace game
