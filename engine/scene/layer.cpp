/*
 * Turns a node's time on stage into touch and key registration with the Director's dispatchers.
 * Setters called off stage just store their flags, and onEnter reads them later; on stage they
 * take effect at once by dropping the old registration and making a new one. registered_ records
 * whether a touch registration exists, so onEnter does not add a second and onExit does not remove
 * one that was never made.
 */
#include "engine/scene/layer.h"

#include "engine/director/director.h"
#include "engine/input/touch_dispatcher.h"

namespace engine {

Layer* Layer::create() {
    Layer* l = new Layer();
    return finishCreate(l, l->init());
}

bool Layer::init() {
    // Position then places the lower left corner, while the centre stays the pivot for scale and
    // rotation. At position (0, 0) with a 480 by 320 window, the anchor offset (240, 160) is added
    // and subtracted again, giving translation (0, 0).
    ignoreAnchorPointForPosition(true);
    setAnchorPoint(Vec2(0.5f, 0.5f));
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

void Layer::registerWithTouchDispatcher() {
    TouchDispatcher* d = Director::getInstance()->getTouchDispatcher();
    if (touchMode_ == TouchMode::ALL_AT_ONCE) {
        d->addStandardDelegate(this, touchPriority_);
    } else {
        d->addTargetedDelegate(this, touchPriority_, swallowsTouches_);
    }
}

void Layer::unregisterTouches() {
    // Both delegate roles are removed whatever the mode, because setTouchMode has already stored
    // the new mode by the time this runs.
    Director::getInstance()->getTouchDispatcher()->removeDelegate(
        static_cast<TargetedTouchDelegate*>(this));
    Director::getInstance()->getTouchDispatcher()->removeDelegate(
        static_cast<StandardTouchDelegate*>(this));
    registered_ = false;
}

void Layer::onEnter() {
    // Registering before Node::onEnter puts this layer ahead of its children in registration
    // order, since they enter inside that call.
    if (touchEnabled_ && !registered_) {
        registerWithTouchDispatcher();
        registered_ = true;
    }
    Node::onEnter();
    if (keypadEnabled_) {
        Director::getInstance()->getKeypadDispatcher()->addDelegate(this);
    }
}

void Layer::onExit() {
    if (registered_) {
        unregisterTouches();
    }
    if (keypadEnabled_) {
        Director::getInstance()->getKeypadDispatcher()->removeDelegate(this);
    }
    Node::onExit();
}

void Layer::setTouchEnabled(bool enabled) {
    if (touchEnabled_ == enabled) {
        return;
    }
    touchEnabled_ = enabled;
    if (!running_) {
        return;
    }
    if (enabled) {
        registerWithTouchDispatcher();
        registered_ = true;
    } else if (registered_) {
        unregisterTouches();
    }
}

void Layer::setTouchMode(TouchMode mode) {
    if (touchMode_ == mode) {
        return;
    }
    touchMode_ = mode;
    if (touchEnabled_ && running_) {
        unregisterTouches();
        registerWithTouchDispatcher();
        registered_ = true;
    }
}

void Layer::setTouchPriority(int priority) {
    if (touchPriority_ == priority) {
        return;
    }
    touchPriority_ = priority;
    if (touchEnabled_ && running_) {
        unregisterTouches();
        registerWithTouchDispatcher();
        registered_ = true;
    }
}

void Layer::setSwallowsTouches(bool swallows) {
    if (swallowsTouches_ == swallows) {
        return;
    }
    swallowsTouches_ = swallows;
    // Only the targeted registration carries the swallow flag; in ALL_AT_ONCE mode the stored
    // value waits for a mode change.
    if (touchEnabled_ && running_ && touchMode_ == TouchMode::ONE_BY_ONE) {
        unregisterTouches();
        registerWithTouchDispatcher();
        registered_ = true;
    }
}

void Layer::setKeypadEnabled(bool enabled) {
    if (keypadEnabled_ == enabled) {
        return;
    }
    keypadEnabled_ = enabled;
    if (!running_) {
        return;
    }
    KeypadDispatcher* k = Director::getInstance()->getKeypadDispatcher();
    if (enabled) {
        k->addDelegate(this);
    } else {
        k->removeDelegate(this);
    }
}

}  // namespace engine
