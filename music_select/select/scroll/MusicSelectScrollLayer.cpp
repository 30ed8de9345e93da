/*
 * Drives a wheel of three genre pages, centre, left and right, and turns touches into vertical
 * scrolling, taps, long presses and page turns. restoreData must fill the holders before there is
 * anything to scroll. From then on update advances what is in progress: a turn, an animated scroll
 * or a glide of the centre page, and the long-press clock. While rotating_ or animating_ is set,
 * new touches and new turns are refused. The centre index is static, so it outlives the layer and
 * the next one can open on the same genre.
 */
#include "music_select/select/scroll/MusicSelectScrollLayer.h"

#include <cmath>

#include "engine/director/director.h"
#include "engine/input/touch.h"
#include "engine/input/touch_dispatcher.h"
#include "music_select/select/scroll/MusicSelectScrollCell.h"

namespace music_select {

using engine::Vec2;

int MusicSelectScrollLayer::s_CenterTableIndex = 0;
bool MusicSelectScrollLayer::s_InitialTable = true;
float MusicSelectScrollLayer::s_ScreenDPI = MusicSelectScrollLayer::DEFAULT_DPI;

namespace {

// Cubic Bezier with control values 0, 0.5, 1.3, 1: the wheel overshoots a
// little before it settles.
float rotateEase(float b) {
    // The term of the first control value is zero and left out. At b = 0.8 the sum is 0.048 +
    // 0.4992 + 0.512, about 1.06, which is the overshoot; at b = 1 it is exactly 1.
    const float u = 1.f - b;
    return 0.5f * 3.f * b * u * u + 1.3f * 3.f * b * b * u + b * b * b;
}

// Ease in and out with rate 3.
float easeInOut(float t) {
    // Doubling t splits the curve at the middle: 0.25 gives 0.5 * 0.5^3 = 0.0625, and 0.75 gives
    // the mirrored 0.9375.
    t *= 2.f;
    if (t < 1.f) {
        return 0.5f * std::pow(t, 3.f);
    }
    return 1.f - 0.5f * std::pow(2.f - t, 3.f);
}

constexpr float PI = 3.14159265358979f;

}  // namespace

MusicSelectScrollLayer::~MusicSelectScrollLayer() = default;

void MusicSelectScrollLayer::resetInitialTable() {
    s_InitialTable = true;
    s_CenterTableIndex = 0;
}

void MusicSelectScrollLayer::setScreenDPI(float dpi) {
    // Drag distances are divided by this value, so zero and negative densities are replaced by the
    // default.
    s_ScreenDPI = dpi > 0.f ? dpi : DEFAULT_DPI;
}

bool MusicSelectScrollLayer::initWithViewSize(const engine::Size& viewSize) {
    if (!Layer::init()) {
        return false;
    }
    viewSize_ = viewSize;
    setContentSize(viewSize);
    ignoreAnchorPointForPosition(false);
    setAnchorPoint(Vec2(0.5f, 0.f));
    for (int type = 0; type < CELL_TYPE_COUNT; ++type) {
        holders_[type] = engine::Node::create();
        // The holder's origin is the hub of the wheel, TERRAIN_HEIGHT below the view; turning a
        // holder swings its page along an arc around it.
        holders_[type]->setPosition(Vec2(viewSize.width / 2.f, -TERRAIN_HEIGHT));
        addChild(holders_[type]);
    }
    layoutHolders();
    setTouchMode(engine::TouchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    scheduleUpdate();
    return true;
}

int MusicSelectScrollLayer::wrapIndex(int index) const {
    if (tableCount_ <= 0) {
        return 0;
    }
    index %= tableCount_;
    // The remainder of a negative index is negative in C++: with 5 tables, -1 stays -1 and becomes
    // 4 here.
    return index < 0 ? index + tableCount_ : index;
}

MusicSelectScrollCell* MusicSelectScrollLayer::getCell(int cellType) const {
    if (cellType < 0 || cellType >= CELL_TYPE_COUNT || !holders_[cellType]) {
        return nullptr;
    }
    return static_cast<MusicSelectScrollCell*>(holders_[cellType]->getChildByTag(PAGE_TAG));
}

void MusicSelectScrollLayer::setCell(int cellType, MusicSelectScrollCell* cell) {
    holders_[cellType]->removeChildByTag(PAGE_TAG);
    if (!cell) {
        return;
    }
    holders_[cellType]->addChild(cell, 0, PAGE_TAG);
    // A page that was filled before keeps its scroll position when it changes holders.
    if (!cell->isFilled()) {
        // A new page starts with its first song in the middle of the view.
        cell->setFilled();
        cell->applyOffset(Vec2(0.f, cell->firstRowCenteredOffset(viewSize_.height)));
    }
}

void MusicSelectScrollLayer::clearPages() {
    for (auto* holder : holders_) {
        holder->removeChildByTag(PAGE_TAG);
    }
    rotating_ = false;
    animating_ = false;
    decelerating_ = false;
    // The pending call is dropped without being run, which also releases the page that it may
    // hold.
    animEnd_ = nullptr;
    angle_ = rawAngle_ = 0.f;
    layoutHolders();
}

void MusicSelectScrollLayer::restoreData() {
    clearPages();
    tableCount_ = std::max(0, numberOfTables());
    if (tableCount_ == 0) {
        s_CenterTableIndex = 0;
        return;
    }
    if (s_InitialTable) {
        s_CenterTableIndex = 0;
        s_InitialTable = false;
    }
    // The list may have shrunk since the index was kept.
    if (s_CenterTableIndex >= tableCount_ || s_CenterTableIndex < 0) {
        s_CenterTableIndex = tableCount_ - 1;
    }
    setCell(CELL_TYPE_CENTER, createCellAtIndex(s_CenterTableIndex));
    // The neighbours wrap around. With a single table all three holders get a page of index 0,
    // each created separately.
    setCell(CELL_TYPE_LEFT, createCellAtIndex(wrapIndex(s_CenterTableIndex - 1)));
    setCell(CELL_TYPE_RIGHT, createCellAtIndex(wrapIndex(s_CenterTableIndex + 1)));
}

// The centre page stays usable, but setRotateType refuses to turn until restoreData has built the
// side pages again.
void MusicSelectScrollLayer::removeCellLR() {
    holders_[CELL_TYPE_LEFT]->removeChildByTag(PAGE_TAG);
    holders_[CELL_TYPE_RIGHT]->removeChildByTag(PAGE_TAG);
}

void MusicSelectScrollLayer::selectMusicIndex(int row, int column) {
    selectedRow_ = row;
    selectedColumn_ = column;
}

void MusicSelectScrollLayer::closeMusic() {
    selectedRow_ = selectedColumn_ = -1;
}

engine::Vec2 MusicSelectScrollLayer::getContainerOffset() const {
    MusicSelectScrollCell* centre = getCell(CELL_TYPE_CENTER);
    return centre ? centre->getOffset() : Vec2();
}

void MusicSelectScrollLayer::setContainerOffset(const Vec2& offset, bool animated) {
    if (animated) {
        const float distance = std::fabs(offset.y - getContainerOffset().y);
        setContainerOffsetInDuration(
            offset, viewSize_.height > 0.f ? distance / viewSize_.height : 0.f, nullptr);
        return;
    }
    if (MusicSelectScrollCell* centre = getCell(CELL_TYPE_CENTER)) {
        centre->applyOffset(offset);
    }
}

// Without a centre page onEnd is not called. The target may lie outside one page height, since the
// page wraps what it is given.
void MusicSelectScrollLayer::setContainerOffsetInDuration(const Vec2& offset, float duration,
                                                          std::function<void()> onEnd) {
    if (!getCell(CELL_TYPE_CENTER)) {
        return;
    }
    decelerating_ = false;
    animFrom_ = getContainerOffset().y;
    animTo_ = offset.y;
    animTime_ = 0.f;
    animDuration_ = duration;
    animEnd_ = std::move(onEnd);
    animating_ = true;
    // Finishes within this call, so onEnd has already run when the caller goes on.
    if (duration <= 0.f) {
        updateAnimatedScroll(0.f);
    }
}

void MusicSelectScrollLayer::updateAnimatedScroll(float dt) {
    animTime_ += dt;
    const float t = animDuration_ > 0.f ? std::min(1.f, animTime_ / animDuration_) : 1.f;
    // Interpolates between the two fixed ends and not from the current offset, which the page may
    // have wrapped since the last frame.
    setContainerOffset(
        Vec2(getContainerOffset().x, animFrom_ + (animTo_ - animFrom_) * easeInOut(t)));
    if (t < 1.f) {
        return;
    }
    // The state is cleared and the function moved out before the call, because it may start
    // another scroll; that scroll would otherwise be cancelled or replace the function while it
    // runs.
    animating_ = false;
    std::function<void()> end = std::move(animEnd_);
    animEnd_ = nullptr;
    if (end) {
        end();
    }
}

void MusicSelectScrollLayer::layoutHolders() {
    holders_[CELL_TYPE_LEFT]->setRotation(angle_ - TERRAIN_DEGREE);
    holders_[CELL_TYPE_CENTER]->setRotation(angle_);
    holders_[CELL_TYPE_RIGHT]->setRotation(angle_ + TERRAIN_DEGREE);
    holders_[CELL_TYPE_LEFT]->setZOrder(3);
    holders_[CELL_TYPE_CENTER]->setZOrder(2);
    holders_[CELL_TYPE_RIGHT]->setZOrder(1);
}

void MusicSelectScrollLayer::setRotateType(int type) {
    // An animated scroll ends in a call about the centre page: the page stays until then.
    if (rotating_ || animating_ || tableCount_ <= 0 ||
        (type != CELL_TYPE_LEFT && type != CELL_TYPE_RIGHT)) {
        return;
    }
    MusicSelectScrollCell* incoming = getCell(type);
    // Without its side pages (a game is starting) the wheel stays put.
    if (!incoming || !getCell(CELL_TYPE_CENTER)) {
        return;
    }
    rotating_ = true;
    rotateType_ = type;
    rotateTimer_ = 0.f;
    rotateSwitched_ = false;
    rawAngle_ = 0.f;
    decelerating_ = false;
    incoming->willRotateCenter();
    willRotateTo(incoming, type);
}

void MusicSelectScrollLayer::switchPages() {
    const bool towardsLeft = rotateType_ == CELL_TYPE_LEFT;
    const int incomingType = towardsLeft ? CELL_TYPE_LEFT : CELL_TYPE_RIGHT;
    const int farType = towardsLeft ? CELL_TYPE_RIGHT : CELL_TYPE_LEFT;
    // These references keep both pages alive while they belong to no holder.
    engine::RefPtr<MusicSelectScrollCell> centre(getCell(CELL_TYPE_CENTER));
    engine::RefPtr<MusicSelectScrollCell> incoming(getCell(incomingType));
    holders_[farType]->removeChildByTag(PAGE_TAG);
    holders_[CELL_TYPE_CENTER]->removeChildByTag(PAGE_TAG, false);
    holders_[incomingType]->removeChildByTag(PAGE_TAG, false);
    // Must change before the new side page is created, whose index is counted from it. With 5
    // tables and centre 0, a turn to the left makes 4 the centre, puts the old page 0 on the right
    // and creates page 3 on the left.
    s_CenterTableIndex = wrapIndex(s_CenterTableIndex + (towardsLeft ? -1 : 1));
    setCell(CELL_TYPE_CENTER, incoming.get());
    setCell(farType, centre.get());
    setCell(incomingType,
            createCellAtIndex(wrapIndex(s_CenterTableIndex + (towardsLeft ? -1 : 1))));
    for (int type : {CELL_TYPE_LEFT, CELL_TYPE_RIGHT}) {
        if (MusicSelectScrollCell* side = getCell(type)) {
            side->didRotateNotCenter();
        }
    }
    if (MusicSelectScrollCell* c = getCell(CELL_TYPE_CENTER)) {
        c->didRotateCenter();
    }
}

void MusicSelectScrollLayer::updateRotate(float dt) {
    rotateTimer_ += dt;
    // The left page rests at -TERRAIN_DEGREE, so the wheel turns by the positive angle to bring it
    // upright, and by the negative one for the right page.
    const float d = rotateType_ == CELL_TYPE_LEFT ? TERRAIN_DEGREE : -TERRAIN_DEGREE;
    if (rotateTimer_ < ROTATE_TIME) {
        // The curve's argument is twice the time in seconds, so it reaches its end value at half a
        // second.
        const float raw = d * rotateEase(2.f * rotateTimer_);
        // Arc length covered since the last frame: the radius times the change of angle in
        // radians.
        scrollDistance_ = Vec2(TERRAIN_HEIGHT * (raw - rawAngle_) * 2.f * PI / 360.f, 0.f);
        rawAngle_ = raw;
        if (rotateTimer_ >= ROTATE_SWITCH_TIME && !rotateSwitched_) {
            rotateSwitched_ = true;
            switchPages();
        }
        // After the switch the incoming page hangs in the centre holder, so the angle is counted
        // from its side. If TERRAIN_DEGREE were 30, a left page at raw = 24 stood at 24 - 30 = -6
        // before the switch, and the centre holder gets the same -6 after it, so nothing jumps.
        angle_ = rotateSwitched_ ? raw - d : raw;
        layoutHolders();
        return;
    }
    if (!rotateSwitched_) {
        // A frame long enough to skip the half way still moves the pages.
        rotateSwitched_ = true;
        switchPages();
    }
    angle_ = rawAngle_ = 0.f;
    layoutHolders();
    if (MusicSelectScrollCell* c = getCell(CELL_TYPE_CENTER)) {
        c->applyOffset(c->getOffset());
    }
    scrollDistance_ = Vec2();
    rotating_ = false;
}

void MusicSelectScrollLayer::updateDeceleration() {
    // The step is taken per frame and does not depend on dt. It starts with the finger's last
    // movement and shrinks by the factor DECELERATION.
    setContainerOffset(getContainerOffset() + Vec2(0.f, scrollDistance_.y));
    scrollDistance_ = scrollDistance_ * DECELERATION;
    if (std::fabs(scrollDistance_.x) <= STOP_SPEED && std::fabs(scrollDistance_.y) <= STOP_SPEED) {
        scrollDistance_ = Vec2();
        decelerating_ = false;
    }
}

void MusicSelectScrollLayer::update(float dt) {
    if (rotating_) {
        updateRotate(dt);
    }
    if (animating_) {
        updateAnimatedScroll(dt);
    } else if (decelerating_) {
        updateDeceleration();
    }
    if (longPressTiming_ && touch_) {
        longPressTime_ += dt;
        if (longPressTime_ > LONG_PRESS_TIME && !dragging_ && !swiped_) {
            stopLongPress();
            // Set even if canLongTap refuses, so lifting the finger after a long hold does not
            // count as a tap.
            longPressed_ = true;
            if (canLongTap()) {
                if (MusicSelectScrollCell* c = getCell(CELL_TYPE_CENTER)) {
                    c->tappedLong(this, convertToNodeSpace(touchLast_));
                }
            }
        }
    }
}

bool MusicSelectScrollLayer::containsPoint(const Vec2& worldPoint) const {
    const Vec2 p = convertToNodeSpace(worldPoint);
    return p.x >= 0.f && p.y >= 0.f && p.x <= viewSize_.width && p.y <= viewSize_.height;
}

void MusicSelectScrollLayer::stopLongPress() {
    longPressTiming_ = false;
    longPressTime_ = 0.f;
}

void MusicSelectScrollLayer::endTouch() {
    touch_ = nullptr;
    stopLongPress();
}

bool MusicSelectScrollLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    // One finger is followed at a time. Refusing touches during an animated scroll keeps a drag
    // from competing with it for the offset.
    if (touch_ || rotating_ || animating_ || !isVisible()) {
        return false;
    }
    const Vec2 p = touch->getLocation();
    if (!containsPoint(p)) {
        return false;
    }
    touch_ = touch;
    touchStart_ = touchLast_ = p;
    scrollDistance_ = Vec2();
    dragging_ = movedBeyond_ = longPressed_ = swiped_ = false;
    // Putting a finger down stops a gliding page.
    decelerating_ = false;
    longPressTiming_ = true;
    longPressTime_ = 0.f;
    return true;
}

void MusicSelectScrollLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (touch != touch_) {
        return;
    }
    const Vec2 p = touch->getLocation();
    const Vec2 fromStart = p - touchStart_;
    // The direction is judged once per touch, at the first move beyond the distance. If it is
    // mostly vertical there, the touch can no longer turn the wheel.
    if (!movedBeyond_ &&
        fromStart.x * fromStart.x + fromStart.y * fromStart.y > DECIDE_DISTANCE_SQ) {
        movedBeyond_ = true;
        if (std::fabs(fromStart.y) < std::fabs(fromStart.x)) {
            swiped_ = true;
            // Forgets the touch, so its later moves and its end are ignored.
            endTouch();
            // The finger moving left brings the right page in.
            setRotateType(fromStart.x < 0.f ? CELL_TYPE_RIGHT : CELL_TYPE_LEFT);
            return;
        }
    }
    if (!dragging_) {
        const float scale = engine::Director::getInstance()->getContentScaleFactor();
        // Points times the scale give pixels, and pixels over the density give inches: 40 points
        // at scale 2 and 160 pixels per inch are 0.5 inch.
        const float inches = std::fabs(fromStart.y) * scale / s_ScreenDPI;
        if (inches >= DRAG_START_INCH) {
            dragging_ = true;
            stopLongPress();
        }
    }
    if (dragging_) {
        // Counted from the previous move and not from the start, so the page does not jump by the
        // distance covered before dragging began.
        const float dy = p.y - touchLast_.y;
        scrollDistance_ = Vec2(0.f, dy);
        setContainerOffset(getContainerOffset() + Vec2(0.f, dy));
    }
    touchLast_ = p;
}

void MusicSelectScrollLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (touch != touch_) {
        return;
    }
    const Vec2 p = touch->getLocation();
    const bool dragged = dragging_;
    const bool longPressed = longPressed_;
    endTouch();
    dragging_ = false;
    if (longPressed || swiped_) {
        return;
    }
    if (dragged) {
        // The glide goes on with the scrollDistance_ left by the last drag step.
        decelerating_ = true;
        return;
    }
    if (MusicSelectScrollCell* c = getCell(CELL_TYPE_CENTER)) {
        c->tapped(this, convertToNodeSpace(p));
    }
}

// A cancelled touch neither taps nor starts a glide; the page stays where the drag left it.
void MusicSelectScrollLayer::onTouchCancelled(engine::Touch* touch, engine::Event*) {
    if (touch != touch_) {
        return;
    }
    endTouch();
    dragging_ = false;
}

}  // namespace music_select
