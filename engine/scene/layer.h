#pragma once
// A full-screen node that can take touches and keys. Touch registration
// follows the touch mode: ALL_AT_ONCE registers a standard delegate,
// ONE_BY_ONE a targeted one with the layer's priority and swallow flag.
// Subclasses may override registerWithTouchDispatcher() to choose for
// themselves. Registration happens while the layer is on stage.

#include "engine/input/keypad_dispatcher.h"
#include "engine/input/touch.h"
#include "engine/scene/node.h"

namespace engine {

enum class TouchMode { ALL_AT_ONCE, ONE_BY_ONE };

class Layer : public Node,
              public TargetedTouchDelegate,
              public StandardTouchDelegate,
              public KeypadDelegate {
public:
    static Layer* create();
    bool init() override;

    void onEnter() override;
    void onExit() override;

    virtual void registerWithTouchDispatcher();
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    void setTouchMode(TouchMode mode);
    TouchMode getTouchMode() const { return touchMode_; }
    void setTouchPriority(int priority);
    int getTouchPriority() const { return touchPriority_; }
    void setSwallowsTouches(bool swallows);
    bool isSwallowsTouches() const { return swallowsTouches_; }
    void setKeypadEnabled(bool enabled);
    bool isKeypadEnabled() const { return keypadEnabled_; }

protected:
    Layer() = default;

private:
    void unregisterTouches();
    bool touchEnabled_ = false;
    bool keypadEnabled_ = false;
    bool registered_ = false;
    TouchMode touchMode_ = TouchMode::ALL_AT_ONCE;
    int touchPriority_ = 0;
    bool swallowsTouches_ = true;
};

}  // namespace engine
