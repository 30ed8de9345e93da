#pragma once
// Actions that happen at once: on the step that runs them, or at their point
// in a sequence.

#include <functional>

#include "engine/actions/action.h"
#include "engine/base/types.h"

namespace engine {

// Calls a function. The function is copied with the action (clone) and must
// stay valid while the action can run; capture what it needs.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(std::function<void()> fn);
    template <typename T>
    static CallFunc* create(T* object, void (T::*method)()) {
        return create([object, method]() { (object->*method)(); });
    }
    bool initWithFunction(std::function<void()> fn);
    CallFunc* clone() const override;
    CallFunc* reverse() const override { return clone(); }
    void update(float t) override;

private:
    std::function<void()> fn_;
};

// Calls a function with the node the action runs on.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(std::function<void(Node*)> fn);
    template <typename T>
    static CallFuncN* create(T* object, void (T::*method)(Node*)) {
        return create([object, method](Node* n) { (object->*method)(n); });
    }
    bool initWithFunction(std::function<void(Node*)> fn);
    CallFuncN* clone() const override;
    CallFuncN* reverse() const override { return clone(); }
    void update(float t) override;

private:
    std::function<void(Node*)> fn_;
};

class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override { return create(); }
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override { return create(); }
    ActionInstant* reverse() const override;
    void update(float t) override;
};

class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override { return create(); }
    ToggleVisibility* reverse() const override { return create(); }
    void update(float t) override;
};

// Removes the target from its parent (cleaning it up by default). Put it
// last: the target may be gone once it has run.
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override { return create(cleanup_); }
    RemoveSelf* reverse() const override { return clone(); }
    void update(float t) override;

private:
    bool cleanup_ = true;
};

class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override { return create(position_); }
    Place* reverse() const override { return nullptr; }
    void update(float t) override;

private:
    Vec2 position_;
};

}  // namespace engine
