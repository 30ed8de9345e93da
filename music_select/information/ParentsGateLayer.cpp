/*
 * Covers the screen with a panel that lets an action run only after a long press and a small sum.
 * phase_ leads from hold to question to done: touches start and stop the hold, update measures it,
 * showQuestion swaps the two groups and pressKey collects the answer. The close button, the back
 * key and the last digit all end in finish, which removes the layer and runs one of the two
 * callbacks. Buttons are tested against stored rectangles, not against the drawn nodes.
 */
#include "music_select/information/ParentsGateLayer.h"

#include <algorithm>

#include "engine/director/director.h"
#include "engine/input/touch_dispatcher.h"
#include "engine/label/label.h"
#include "engine/platform/user_default.h"
#include "util/Random.h"

namespace music_select {

namespace {

constexpr float PANEL_W = 320.f;
constexpr float PANEL_H = 420.f;
constexpr float KEY_W = 80.f;
constexpr float KEY_H = 50.f;
constexpr float KEY_GAP = 10.f;
const char* const FONT = "sans-serif";
const engine::Color3B TEXT_DARK(60, 60, 60);

}  // namespace

ParentsGateLayer* ParentsGateLayer::create() {
    auto* layer = new ParentsGateLayer();
    return engine::finishCreate(layer, layer->init());
}

bool ParentsGateLayer::isEnabled() {
    // The default is true, so the gate is on as long as nothing was stored under the key.
    return engine::UserDefault::getInstance()->getBoolForKey(GATE_KEY, true);
}

// With the gate switched off the action runs inside this call and the result is null. Null also
// comes back when no gate could be made, and then the action does not run, so the result does not
// tell whether it did.
ParentsGateLayer* ParentsGateLayer::runGuarded(engine::Node* parent, std::function<void()> action) {
    if (!isEnabled() || !parent) {
        if (action) {
            action();
        }
        return nullptr;
    }
    ParentsGateLayer* gate = create();
    if (!gate) {
        return nullptr;  // no gate, nothing opens
    }
    gate->setOnPassed(std::move(action));
    parent->addChild(gate, GATE_Z_ORDER);
    return gate;
}

// The question spells its numbers while the keys show digits. Numbers outside 0 to 9 come out in
// digits, which keeps the index within the table.
std::string ParentsGateLayer::numberWord(int n) {
    static const char* const WORDS[] = {"zero", "one", "two",   "three", "four",
                                        "five", "six", "seven", "eight", "nine"};
    return n >= 0 && n <= 9 ? WORDS[n] : std::to_string(n);
}

// Only builds the box; the caller must add it to a node. The rectangle is in the parent's
// coordinates, but the label is a child of the box, so its centre is half the box size and not the
// middle of the rectangle.
engine::LayerColor* ParentsGateLayer::addBox(const engine::Rect& rect, const engine::Color4B& color,
                                             const std::string& text, float fontSize) {
    engine::LayerColor* box = engine::LayerColor::create(color, rect.size.width, rect.size.height);
    box->setPosition(rect.origin);
    if (!text.empty()) {
        if (engine::Label* label = engine::Label::createWithSystemFont(
                text, FONT, fontSize, rect.size, engine::TextHAlignment::CENTER,
                engine::TextVAlignment::CENTER)) {
            label->setColor(TEXT_DARK);
            label->setPosition(engine::Vec2(rect.size.width / 2, rect.size.height / 2));
            box->addChild(label);
        }
    }
    return box;
}

bool ParentsGateLayer::init() {
    engine::Size win = engine::Director::getInstance()->getWinSize();
    if (!engine::LayerColor::initWithColor(engine::Color4B(0, 0, 0, 180), win.width, win.height)) {
        return false;
    }
    setName("ParentsGateLayer");
    setTouchEnabled(true);
    setKeypadEnabled(true);

    util::Random* random = util::Random::getInstance();
    first_ = 2 + random->nextInt(8);
    second_ = 2 + random->nextInt(8);
    question_ = numberWord(first_) + " plus " + numberWord(second_);

    panel_ = engine::Rect((win.width - PANEL_W) / 2, (win.height - PANEL_H) / 2, PANEL_W, PANEL_H);
    addChild(addBox(panel_, engine::Color4B(255, 250, 235, 255), "", 0));
    closeRect_ = engine::Rect(panel_.getMaxX() - 48, panel_.getMaxY() - 48, 40, 40);
    addChild(addBox(closeRect_, engine::Color4B(230, 230, 230, 255), "X", 20));
    // The label may fail to be created; the gate then works without its text, which is why later
    // uses test message_ first.
    if ((message_ = engine::Label::createWithSystemFont(
             "For grown-ups", FONT, 18, engine::Size(PANEL_W - 60, 60),
             engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER))) {
        message_->setColor(TEXT_DARK);
        message_->setPosition(engine::Vec2(panel_.getMidX(), panel_.getMaxY() - 80));
        addChild(message_);
    }

    // The group stays at the origin, so the rectangles of its boxes are also valid in the layer's
    // coordinates, where touches are tested. Moving a group would part the drawn buttons from the
    // places that react.
    holdGroup_ = engine::Node::create();
    addChild(holdGroup_);
    holdRect_ = engine::Rect(panel_.getMidX() - 110, panel_.getMidY() - 40, 220, 80);
    holdGroup_->addChild(
        addBox(holdRect_, engine::Color4B(255, 200, 120, 255), "Hold for 3 seconds", 18));
    // Starts with no width; update widens it up to the width of the hold button.
    holdBar_ = engine::LayerColor::create(engine::Color4B(240, 130, 40, 255), 0, 8);
    holdBar_->setPosition(engine::Vec2(holdRect_.getMinX(), holdRect_.getMinY() - 16));
    holdGroup_->addChild(holdBar_);

    // Built now but hidden, so showQuestion only has to switch visibility.
    questionGroup_ = engine::Node::create();
    questionGroup_->setVisible(false);
    addChild(questionGroup_);
    // Three keys and two gaps are 260 wide, which leaves 30 on each side of the panel. Four rows
    // take 230 from 170 below the panel's top and end 20 above its bottom.
    float gridW = 3 * KEY_W + 2 * KEY_GAP;
    float left = panel_.getMidX() - gridW / 2;
    float top = panel_.getMaxY() - 170;
    for (int digit = 0; digit <= 9; ++digit) {
        // 1 2 3 / 4 5 6 / 7 8 9 / _ 0 _
        int slot = digit == 0 ? 10 : digit - 1;
        // Digit 5 has slot 4, so row 1 and column 1, the middle of the pad. Digit 0 has slot 10,
        // so row 3 and column 1. The rectangle's y is its lower edge: for row 1 that is top - 110.
        int row = slot / 3;
        int column = slot % 3;
        keyRects_[digit] = engine::Rect(left + column * (KEY_W + KEY_GAP),
                                        top - (row + 1) * KEY_H - row * KEY_GAP, KEY_W, KEY_H);
        questionGroup_->addChild(addBox(keyRects_[digit], engine::Color4B(200, 230, 255, 255),
                                        std::to_string(digit), 22));
    }
    if ((typedLabel_ = engine::Label::createWithSystemFont(
             "", FONT, 22, engine::Size(PANEL_W - 60, 30), engine::TextHAlignment::CENTER,
             engine::TextVAlignment::CENTER))) {
        typedLabel_->setColor(TEXT_DARK);
        typedLabel_->setPosition(engine::Vec2(panel_.getMidX(), panel_.getMaxY() - 140));
        questionGroup_->addChild(typedLabel_);
    }
    // Without this update is not called and the hold never completes.
    scheduleUpdate();
    return true;
}

// This and the two methods below give world coordinates, which onTouchBegan converts back; a touch
// at the point hits the button.
engine::Vec2 ParentsGateLayer::holdButtonPoint() const {
    return convertToWorldSpace(engine::Vec2(holdRect_.getMidX(), holdRect_.getMidY()));
}

engine::Vec2 ParentsGateLayer::keyPoint(int digit) const {
    // A digit outside 0 to 9 gives the point of the 0 key.
    const engine::Rect& r = keyRects_[digit < 0 || digit > 9 ? 0 : digit];
    return convertToWorldSpace(engine::Vec2(r.getMidX(), r.getMidY()));
}

engine::Vec2 ParentsGateLayer::closeButtonPoint() const {
    return convertToWorldSpace(engine::Vec2(closeRect_.getMidX(), closeRect_.getMidY()));
}

void ParentsGateLayer::registerWithTouchDispatcher() {
    engine::Director::getInstance()->getTouchDispatcher()->addTargetedDelegate(this, TOUCH_PRIORITY,
                                                                               true);
}

// Touches in the gaps between the keys, or outside the pad, give -1.
int ParentsGateLayer::keyAt(const engine::Vec2& local) const {
    for (int digit = 0; digit <= 9; ++digit) {
        if (keyRects_[digit].containsPoint(local)) {
            return digit;
        }
    }
    return -1;
}

// Each path returns true, so the layer claims the touch whether or not it hit a button. The close
// button is tested first and works in both the hold and the question phase.
bool ParentsGateLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (phase_ == PHASE_DONE || !isVisible()) {
        return true;  // still nothing reaches the screen below
    }
    engine::Vec2 local = convertToNodeSpace(touch->getLocation());
    if (closeRect_.containsPoint(local)) {
        finish(false);
        return true;
    }
    // The finger that began the hold is remembered, and a second one cannot restart or end it
    // while the first is down.
    if (phase_ == PHASE_HOLD && holdRect_.containsPoint(local) && !holdTouch_) {
        holdTouch_ = touch;
        holding_ = true;
        held_ = 0.f;
    } else if (phase_ == PHASE_QUESTION) {
        int digit = keyAt(local);
        if (digit >= 0) {
            pressKey(digit);
        }
    }
    return true;
}

void ParentsGateLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (touch == holdTouch_ && !holdRect_.containsPoint(convertToNodeSpace(touch->getLocation()))) {
        // The touch is forgotten here, so sliding back does not resume the hold; the finger has to
        // be lifted and pressed again.
        endHold();  // sliding off counts as letting go
    }
}

void ParentsGateLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
    if (touch == holdTouch_) {
        endHold();
    }
}

void ParentsGateLayer::onTouchCancelled(engine::Touch* touch, engine::Event*) {
    if (touch == holdTouch_) {
        endHold();
    }
}

void ParentsGateLayer::endHold() {
    // After a completed hold the finger is still down, and lifting it comes here in the question
    // phase. Only the touch is forgotten then; the question's text stays.
    holdTouch_ = nullptr;
    if (holding_ && phase_ == PHASE_HOLD) {
        // Too short: start again from nothing.
        holding_ = false;
        held_ = 0.f;
        holdBar_->changeWidth(0);
        if (message_) {
            message_->setString("Keep holding for 3 seconds");
        }
    }
    holding_ = false;
}

void ParentsGateLayer::update(float dt) {
    if (!holding_ || phase_ != PHASE_HOLD) {
        return;
    }
    held_ += dt;
    // The share is capped at 1, because the last frame can carry held_ past the limit. Halfway
    // through, the bar is 110 of 220 wide.
    holdBar_->changeWidth(holdRect_.size.width * std::min(1.f, held_ / HOLD_SECONDS));
    if (held_ >= HOLD_SECONDS) {
        // Cleared before the phase changes, so the finger lifted later is not treated as a hold
        // broken off.
        holding_ = false;
        showQuestion();
    }
}

void ParentsGateLayer::showQuestion() {
    phase_ = PHASE_QUESTION;
    holdGroup_->setVisible(false);
    questionGroup_->setVisible(true);
    if (message_) {
        message_->setString("What is " + question_ + "?");
    }
}

// There is no delete key and no second try: the entry is judged once it is as long as the answer.
// For 15, "1" waits, "15" passes and "16" closes the gate; for 9 the first key decides.
void ParentsGateLayer::pressKey(int digit) {
    typed_ += static_cast<char>('0' + digit);
    if (typedLabel_) {
        typedLabel_->setString(typed_);
    }
    const std::string answer = std::to_string(getAnswer());
    if (typed_.size() < answer.size()) {
        return;
    }
    // Has to stay the last step, since finish can release the layer for good.
    finish(typed_ == answer);
}

void ParentsGateLayer::keyBackClicked() {
    finish(false);
}

void ParentsGateLayer::finish(bool passed) {
    // Makes the end happen once: a later tap, or a callback that leads back here, finds the phase
    // done and changes nothing.
    if (phase_ == PHASE_DONE) {
        return;
    }
    phase_ = PHASE_DONE;
    unscheduleUpdate();
    // Kept alive through the callbacks, which may add or remove nodes.
    retain();
    // The chosen callback is moved out and both members are emptied before anything runs, so what
    // the other one captured is let go too. The layer leaves its parent first, so the callback
    // finds the screen without the gate on it.
    std::function<void()> then = passed ? std::move(onPassed_) : std::move(onClosed_);
    onPassed_ = nullptr;
    onClosed_ = nullptr;
    removeFromParent();
    if (then) {
        then();
    }
    release();
}

}  // namespace music_select
