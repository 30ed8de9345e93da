#pragma once
// One finger (or the mouse) on the screen. Locations are kept in window
// pixels as the host reports them and converted to design points on request.
// Each touch also carries the engine-clock instant of its latest input event:
// a frame handles input some time after it happened, and whatever needs to
// know when the finger really came down (tap judging) asks for it.

#include <cstdint>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/types.h"

namespace engine {

class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& windowPixel, int64_t timeMicros = 0);
    int getID() const { return id_; }
    // Design points (origin bottom-left), through the director's view.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }
    // Window pixels (origin top-left).
    const Vec2& getLocationInView() const { return point_; }
    const Vec2& getPreviousLocationInView() const { return previous_; }
    const Vec2& getStartLocationInView() const { return start_; }
    void setTouchInfo(const Vec2& windowPixel);
    void setTouchInfo(const Vec2& windowPixel, int64_t timeMicros);
    // Engine-clock microseconds (engine::systemClock()) of the latest event.
    int64_t getTimeMicros() const { return timeMicros_; }

private:
    Touch() = default;
    int id_ = 0;
    Vec2 point_;
    Vec2 previous_;
    Vec2 start_;
    int64_t timeMicros_ = 0;
};

// Carried along with touches; the game never looks inside it.
class Event {};

class TargetedTouchDelegate {
public:
    virtual ~TargetedTouchDelegate() = default;
    // Return true to claim the touch: only claimers see its later phases.
    virtual bool onTouchBegan(Touch* touch, Event* event) { return false; }
    virtual void onTouchMoved(Touch* touch, Event* event) {}
    virtual void onTouchEnded(Touch* touch, Event* event) {}
    virtual void onTouchCancelled(Touch* touch, Event* event) {}
};

class StandardTouchDelegate {
public:
    virtual ~StandardTouchDelegate() = default;
    virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event) {}
};

}  // namespace engine
