/*
 * Runs one-shot effects on a node: a callback, a visibility change, a new position or removal from
 * the parent. The create() functions store the parameters and pass the new object through
 * finishCreate. The effect itself happens in update(), which ignores its time argument. The
 * callback actions do nothing when their function is empty, and the others do nothing when target_
 * is null.
 */
#include "engine/actions/action_instant.h"

#include "engine/scene/node.h"

namespace engine {

CallFunc* CallFunc::create(std::function<void()> fn) {
    auto* a = new CallFunc();
    return finishCreate(a, a->initWithFunction(std::move(fn)));
}

bool CallFunc::initWithFunction(std::function<void()> fn) {
    fn_ = std::move(fn);
    return true;
}

CallFunc* CallFunc::clone() const {
    return create(fn_);
}

void CallFunc::update(float) {
    if (fn_) {
        // Keep this action alive even if the call stops it (or its target).
        retain();
        // The local copy keeps the callable alive while it runs, even if it replaces fn_ through
        // initWithFunction.
        auto fn = fn_;
        fn();
        release();
    }
}

CallFuncN* CallFuncN::create(std::function<void(Node*)> fn) {
    auto* a = new CallFuncN();
    return finishCreate(a, a->initWithFunction(std::move(fn)));
}

bool CallFuncN::initWithFunction(std::function<void(Node*)> fn) {
    fn_ = std::move(fn);
    return true;
}

CallFuncN* CallFuncN::clone() const {
    return create(fn_);
}

void CallFuncN::update(float) {
    if (fn_) {
        retain();
        auto fn = fn_;
        // target_ is passed on unchecked, so the callback receives whatever it holds, null
        // included.
        fn(target_);
        release();
    }
}

Show* Show::create() {
    return finishCreate(new Show(), true);
}

ActionInstant* Show::reverse() const {
    return Hide::create();
}

void Show::update(float) {
    if (target_) {
        target_->setVisible(true);
    }
}

Hide* Hide::create() {
    return finishCreate(new Hide(), true);
}

ActionInstant* Hide::reverse() const {
    return Show::create();
}

void Hide::update(float) {
    if (target_) {
        target_->setVisible(false);
    }
}

ToggleVisibility* ToggleVisibility::create() {
    return finishCreate(new ToggleVisibility(), true);
}

void ToggleVisibility::update(float) {
    if (target_) {
        target_->setVisible(!target_->isVisible());
    }
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    auto* a = new RemoveSelf();
    a->cleanup_ = cleanup;
    return finishCreate(a, true);
}

void RemoveSelf::update(float) {
    if (target_) {
        Node* t = target_;
        // Cleared before the removal, so a second update finds no target and does nothing; t
        // carries the node through the call.
        target_ = nullptr;
        t->removeFromParentAndCleanup(cleanup_);
    }
}

Place* Place::create(const Vec2& position) {
    auto* a = new Place();
    a->position_ = position;
    return finishCreate(a, true);
}

void Place::update(float) {
    if (target_) {
        target_->setPosition(position_);
    }
}

}  // namespace engine
